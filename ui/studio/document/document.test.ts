// The document model: versions of the tools' records, labels, crop frames, tabs.
import { describe, expect, it } from 'vitest'
import { defaultHalftoneSettings } from '../../halftone/settings'
import { camisetaTool } from '../tools/camiseta'
import { toolSource } from '../workspace/handoff'
import { cutRecord, EMPTY_RECIPE, NO_CUT, type CutRecipe, type CutState } from '../tools/fundo_record'
import { halftoneRecord, type HalftoneState } from '../tools/halftone_record'
import { cropRecord } from '../tools/recorte_record'
import { NO_RECORDS, withRecord, type Committed } from '../tools/tool_record'
import { frameKey, frameToPixels, normalizeFrame, type CropFrame } from './crop_frame'
import { defaultVectoriseSettings } from '../../vector/settings'
import { activateVersion, commitVersion, emptyStudio, imageLoaded, renameTab, restoreTab, snapshotActive, type Studio } from './studio'
import { sanitizeTabName } from './tab_names'
import { addVersion, versionLabel, versionListLabels, type VersionList } from './versions'

const cfg = defaultHalftoneSettings
const records = (cut: CutState, frame: CropFrame | null, ht: HalftoneState): Committed =>
  withRecord(withRecord(withRecord(NO_RECORDS, cutRecord, cut), cropRecord, frame), halftoneRecord, ht)
const original = records(NO_CUT, null, { applied: false, cfg })
const withHt = (over: Partial<typeof cfg>) => records(NO_CUT, null, { applied: true, cfg: { ...cfg, ...over } })
const start: VersionList = { workKey: 7, list: [{ id: 1, records: original }], active: 1 }

function fakeImage(key: number, name = 'arte.png') {
  const file = new File([new Uint8Array(4)], name, { type: 'image/png' })
  const px = { width: 2, height: 1, data: new Uint8ClampedArray(8) }
  return { canvas: px, levels: [px], native: { w: 2, h: 1 }, aspect: 0.5, name, file, sample: false, key }
}

describe('versions', () => {
  it('adds, re-activates equal states and never versions dpi or shirt colour alone', () => {
    let v = start
    let id = 2
    const step = (c: Committed) => ({ versions: v, nextId: id } = addVersion(v, 7, c, id))
    step(withHt({ lpi: 30 }))
    expect(v.list.map((x) => x.id)).toEqual([1, 2])
    step(withHt({ lpi: 30, dpi: 600, shirtColor: '#f3f3f1' }))
    expect(v.list).toHaveLength(2)
    step(original)
    expect(v.active).toBe(1)
    expect(v.list).toHaveLength(2)
    step(withHt({ lpi: 30 }))
    expect(v.active).toBe(2)
    // a list of another load key is left untouched
    expect(addVersion(v, 8, withHt({ lpi: 40 }), id).versions).toBe(v)
  })

  it('keeps the original and the last eleven when a 13th distinct version arrives', () => {
    let v = start
    let id = 2
    for (let i = 0; i < 12; i++) ({ versions: v, nextId: id } = addVersion(v, 7, withHt({ lpi: 20 + i }), id))
    expect(v.list).toHaveLength(12)
    expect(v.list[0].id).toBe(1)
    expect(v.list[1].id).toBe(3) // version 2, the oldest after the original, was dropped
    expect(v.active).toBe(13)
  })

  it('compares recipes by identity, not by content', () => {
    const a: CutRecipe = { ...EMPTY_RECIPE, strokes: [{ mode: 'erase', size: 0.02, hardness: 1, opacity: 1, pts: [0.5, 0.5] }] }
    const b: CutRecipe = { ...EMPTY_RECIPE, strokes: [{ mode: 'erase', size: 0.02, hardness: 1, opacity: 1, pts: [0.5, 0.5] }] }
    let v = addVersion(start, 7, withRecord(original, cutRecord, { recipe: a, applied: true }), 2).versions
    v = addVersion(v, 7, withRecord(original, cutRecord, { recipe: b, applied: true }), 3).versions
    expect(v.list).toHaveLength(3)
  })

  it.each([
    [records({ recipe: EMPTY_RECIPE, applied: true }, { x: 0.1, y: 0.1, w: 0.5, h: 0.5 }, { applied: false, cfg }), 'Sem fundo + recortada'],
    [records(NO_CUT, { x: 0.1, y: 0.1, w: 0.5, h: 0.5 }, { applied: true, cfg }), 'Recortada + halftone'],
    [records({ recipe: EMPTY_RECIPE, applied: true }, { x: 0.1, y: 0, w: 0.5, h: 0.5 }, { applied: true, cfg }), 'Sem fundo + recortada + halftone'],
    // the label's order is the tools' order, whatever order the records were committed in
    [withRecord(withRecord(NO_RECORDS, halftoneRecord, { applied: true, cfg }), cutRecord, { recipe: EMPTY_RECIPE, applied: true }), 'Sem fundo + halftone'],
    [original, 'Original'],
    [NO_RECORDS, 'Original'],
  ] as [Committed, string][])('labels %#', (c, label) => expect(versionLabel(c)).toBe(label))

  it('numbers repeated labels by position', () => {
    expect(versionListLabels([original, withHt({ lpi: 30 }), withHt({ lpi: 40 })])).toEqual(['Original', 'Halftone (1)', 'Halftone (2)'])
  })
})

describe('crop frame', () => {
  it('stores a whole-image frame as absent and writes five decimals', () => {
    expect(normalizeFrame({ x: 0.001, y: 0.002, w: 0.997, h: 0.999 })).toBeNull()
    expect(frameKey({ x: 0.001, y: 0.002, w: 0.997, h: 0.999 })).toBe('')
    expect(frameKey({ x: 0.1, y: 0.2, w: 0.5, h: 0.25 })).toBe('0.10000,0.20000,0.50000,0.25000')
  })
  it('clamps to the minimum side and the image', () => {
    expect(normalizeFrame({ x: 0.99, y: -1, w: 0.01, h: 0.5 })).toEqual({ x: 0.97, y: 0, w: 0.03, h: 0.5 })
    expect(frameToPixels({ x: 0.5, y: 0.5, w: 0.5, h: 0.5 }, 3, 3)).toEqual({ left: 2, top: 2, width: 1, height: 1 })
  })
})

describe('studio', () => {
  it('carries an applied halftone into a newly opened image as a second, active version', () => {
    let s: Studio = imageLoaded(emptyStudio(), fakeImage(1))
    s = commitVersion(s, withHt({ lpi: 35 }))
    s = imageLoaded(s, fakeImage(2, 'outra.png'))
    expect(s.versions!.list.map((v) => versionLabel(v.records))).toEqual(['Original', 'Halftone'])
    expect(s.versions!.active).toBe(s.versions!.list[1].id)
    expect(s.tabs).toHaveLength(1) // opening while a tab exists replaces its art
    expect(s.tabs[0].name).toBe('outra.png')
  })

  it('keeps the Vetorizar settings and source choice per tab', () => {
    const logo = { settings: { ...defaultVectoriseSettings, kind: 'logo' as const, advanced: { corners: 40 } }, source: 'original' as const }
    let s: Studio = { ...imageLoaded(emptyStudio(), fakeImage(1)), vectorise: logo }
    // a second tab opens: the settings go on, the source choice does not
    s = snapshotActive(s)
    s = imageLoaded({ ...s, tabs: [...s.tabs, { id: 9, name: 'b.png', file: fakeImage(2).file, state: null, extra: null, dirty: false }], activeTab: 9 }, fakeImage(2, 'b.png'))
    expect(s.vectorise).toEqual({ settings: logo.settings, source: null })
    const photo = { settings: { ...defaultVectoriseSettings, kind: 'photo' as const }, source: 'current' as const }
    s = snapshotActive({ ...s, vectorise: photo })
    // back to the first tab: its file opens again and its snapshot comes back
    const first = s.tabs[0]
    s = restoreTab(imageLoaded({ ...s, activeTab: first.id }, { ...fakeImage(3), file: first.file }), first)
    expect(s.vectorise).toEqual(logo)
    const second = s.tabs.find((t) => t.id === 9)!
    expect(restoreTab(imageLoaded({ ...s, activeTab: 9 }, { ...fakeImage(4, 'b.png'), file: second.file }), second).vectorise).toEqual(photo)
  })

  it('activating a version keeps the live dpi and shirt colour', () => {
    let s = imageLoaded(emptyStudio(), fakeImage(1))
    s = commitVersion(s, withHt({ lpi: 35 }))
    s = { ...s, cfg: { ...s.cfg, dpi: 600, shirtColor: '#f3f3f1' } }
    s = activateVersion(s, s.versions!.list[0].id)
    expect(s.cfg.dpi).toBe(600)
    expect(s.cfg.shirtColor).toBe('#f3f3f1')
    expect(toolSource(s, camisetaTool)).toBe('Original')
  })

  it.each([
    ['  a/b\\c:d*e?f"g<h>i|j\u0001  ', 'abcdefghij'],
    ['x'.repeat(100), 'x'.repeat(80)],
    [' /// ', null],
  ])('sanitises tab names %#', (raw, want) => {
    expect(sanitizeTabName(raw)).toBe(want)
    const s = imageLoaded(emptyStudio(), fakeImage(1))
    const renamed = renameTab(s, s.activeTab!, raw)
    expect(renamed.tabs[0].name).toBe(want ?? 'arte.png')
    expect(renamed.image!.name).toBe(want ?? 'arte.png')
  })
})
