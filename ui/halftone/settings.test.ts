// The halftone settings record: repair of stored records, presets and quality levels.
import { describe, expect, it } from 'vitest'
import { applyHalftonePreset, currentHalftonePreset, halftonePresets } from './presets'
import { applyQualityLevel, currentQualityLevel } from './quality'
import {
  defaultHalftoneSettings as D, halftoneSettingsEqual, normalizeHexColor, pickRemovalColor, printDpiChoices, readStoredHalftoneSettings,
  restoreHalftoneDefaults, setColorTolerance, setLevelBlack, setLevelWhite, type HalftoneSettings,
} from './settings'

const with_ = (over: Partial<HalftoneSettings>): HalftoneSettings => ({ ...D, ...over })

describe('halftone settings record', () => {
  it('has the 32 stored fields', () => {
    expect(Object.keys(D)).toHaveLength(32)
  })

  it.each([
    ['a width of 0', { widthCm: 0 }, { widthCm: 25 }],
    ['a width above 1000', { widthCm: 1000.5 }, { widthCm: 25 }],
    ['a wide but valid width', { widthCm: 640 }, { widthCm: 640 }],
    ['a string lpi', { lpi: '35' }, { lpi: 35 }],
    ['an lpi of 0', { lpi: 0 }, { lpi: 10 }],
    ['an lpi of 1e9', { lpi: 1e9 }, { lpi: 80 }],
    ['an infinite gain', { dotGain: Infinity }, { dotGain: 0 }],
    ['a NaN angle', { angleDeg: NaN }, { angleDeg: 45 }],
    ['a fractional black point', { levelBlack: 40.6 }, { levelBlack: 41 }],
    ['an unknown shape', { shape: 'star' }, { shape: 'circle' }],
    ['an unknown mode', { processing: 'sepia' }, { processing: 'selective' }],
    ['a dpi outside the list', { dpi: 2400 }, { dpi: 300 }],
    ['the desktop window\'s 1200 DPI', { dpi: 1200 }, { dpi: 1200 }],
    ['an upper-case colour without #', { inkColor: 'FF00AA' }, { inkColor: '#ff00aa' }],
    ['a colour that could break an attribute', { inkColor: '#fff" onload="x' }, { inkColor: '#ffffff' }],
    ['a null boolean', { removeBg: null }, { removeBg: false }],
    ['white point not above black', { levelBlack: 200, levelWhite: 120 }, { levelBlack: 200, levelWhite: 201 }],
  ])('repairs %s field by field', (_name, stored, expected) => {
    const read = readStoredHalftoneSettings({ ...D, ...stored, unknownKey: 1 })
    expect(read).toEqual(with_(expected as Partial<HalftoneSettings>))
    expect('unknownKey' in read).toBe(false)
  })

  it('yields the given defaults for a value that is not an object', () => {
    for (const v of [null, 3, 'x', [1, 2]]) expect(readStoredHalftoneSettings(v)).toEqual(D)
    const other = with_({ lpi: 50 })
    expect(readStoredHalftoneSettings({ lpi: 'x' }, other).lpi).toBe(50)
  })

  it('normalises colours or refuses them', () => {
    expect(normalizeHexColor(' #ABCDEF ')).toBe('#abcdef')
    for (const bad of ['#abc', 'red', '#gggggg', '##aaaaaa']) expect(normalizeHexColor(bad)).toBeNull()
  })

  it('ignores shirt colour and dpi when comparing for pending changes', () => {
    expect(halftoneSettingsEqual(D, with_({ shirtColor: '#f3f3f1', dpi: 600 }))).toBe(true)
    expect(halftoneSettingsEqual(D, with_({ lpi: 36 }))).toBe(false)
  })

  it('restores the defaults keeping width and shirt colour', () => {
    const s = with_({ widthCm: 40, shirtColor: '#c9202b', lpi: 70, processing: 'mono', dpi: 600 })
    expect(restoreHalftoneDefaults(s)).toEqual(with_({ widthCm: 40, shirtColor: '#c9202b' }))
  })

  it('keeps the levels ordered when one point moves', () => {
    expect(setLevelBlack(D, 200)).toMatchObject({ levelBlack: 200, levelWhite: 201 })
    expect(setLevelWhite(D, 10)).toMatchObject({ levelBlack: 9, levelWhite: 10 })
    expect(setColorTolerance(D, 190)).toMatchObject({ levelBlack: 150, levelWhite: 195 })
    expect(setColorTolerance(D, 190).levelWhite).toBeGreaterThanOrEqual(162)
    expect(setColorTolerance(with_({ levelWhite: 100 }), 95)).toMatchObject({ levelBlack: 95, levelWhite: 107 })
  })
})

describe('eyedropper pick', () => {
  it.each([
    ['remove', 'remove'],
    ['selective', 'selective'],
    ['mono', 'selective'],
    ['original', 'selective'],
  ] as const)('in "%s" sets the removal colour by hand and the mode "%s"', (processing, after) => {
    const s = pickRemovalColor(with_({ processing, shirtColor: '#f3f3f1', inkColor: '#e3262e' }), '#1a2b3c')
    expect(s).toEqual(with_({ processing: after, shirtColor: '#f3f3f1', inkColor: '#e3262e', followShirt: false, removeColor: '#1a2b3c' }))
  })
})

describe('presets', () => {
  it('recognises the preset that names the most matching values', () => {
    expect(currentHalftonePreset(D)?.id).toBe('dtf-seletivo')
    expect(currentHalftonePreset(applyHalftonePreset(D, 'preta'))?.id).toBe('preta')
    for (const p of halftonePresets) expect(currentHalftonePreset(applyHalftonePreset(D, p.id))?.id).toBe(p.id)
  })

  it('turns "Personalizado" on a preset value, not on dpi or an unnamed field', () => {
    const s = applyHalftonePreset(D, 'degrade')
    expect(currentHalftonePreset({ ...s, dpi: 600, saturation: 1.5 })?.id).toBe('degrade')
    expect(currentHalftonePreset({ ...s, lpi: 46 })).toBeNull()
  })

  it('merges only the named values and returns the same record when nothing changes', () => {
    const s = with_({ widthCm: 31, saturation: 1.7, processing: 'selective' })
    const mono = applyHalftonePreset(s, 'mono')
    expect(mono).toMatchObject({ processing: 'mono', widthCm: 31, saturation: 1.7, levelWhite: 195 })
    expect(applyHalftonePreset(mono, 'mono')).toBe(mono)
  })
})

describe('quality levels', () => {
  it.each([
    ['by the level', false, 600],
    ['kept when chosen by hand', true, 300],
  ] as const)('sets lpi, min dot and detail, dpi %s', (_n, byHand, dpi) => {
    const s = applyQualityLevel(D, 'alta', byHand)
    expect(s).toMatchObject({ lpi: 70, minDotMm: 0.1, detail: 0.6, dpi })
    expect(currentQualityLevel(s)?.id).toBe('alta')
  })

  it('defaults to "equilibrado" and reports none after a manual change', () => {
    expect(currentQualityLevel(D)?.id).toBe('equilibrado')
    expect(currentQualityLevel(with_({ detail: 0.4 }))).toBeNull()
  })
})

describe('print DPI choices', () => {
  it('offer 1200 DPI only in the desktop window', () => {
    expect(printDpiChoices(true)).toEqual([150, 300, 600, 1200])
    expect(printDpiChoices(false)).toEqual([150, 300, 600])
  })
})
