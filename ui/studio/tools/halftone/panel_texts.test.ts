import { describe, expect, it } from 'vitest'
import { contrastRatio } from '../../../halftone/colors'
import { applyHalftonePreset } from '../../../halftone/presets'
import { defaultHalftoneSettings as D, type HalftoneSettings } from '../../../halftone/settings'
import { detailsRows } from './details_rows'
import { panelShows } from './panel_rules'
import * as t from './panel_texts'

const with_ = (patch: Partial<HalftoneSettings>): HalftoneSettings => ({ ...D, ...patch })

describe('halftone panel texts', () => {
  it('opens with the cell pitch in millimetres', () => {
    expect(t.introLine(35)).toContain('(0,73 mm entre pontos)')
    expect(t.introLine(70)).toContain('(0,36 mm entre pontos)')
  })

  it.each([
    [t.valueText.colorTolerance(30), '11,8%'],
    [t.valueText.colorTolerance(0), '0,0%'],
    [t.valueText.fade(6), '6 mm'],
    [t.valueText.fade(19.5), '19,5 mm'],
    [t.valueText.fade(20), 'sem limite'],
    [t.valueText.inkLift(0), 'Original'],
    [t.valueText.inkLift(0.15), '15%'],
    [t.valueText.lpi(35), '35 LPI'],
    [t.valueText.times100(-0.35), '-35'],
    [t.valueText.degrees(22.5), '22,5°'],
    [t.removalInfo('selective', '#151517', true), 'Pontos em #151517 (tecido de referência)'],
    [t.removalInfo('remove', '#C9202B', false), 'Removendo #c9202b (escolhida)'],
    [t.bigDotsCaption('auto', 'light'), 'Automático: pontos maiores nas áreas claras, para a imagem aparecer certa nesta camiseta.'],
    [t.bigDotsCaption('dark', 'light'), 'Inverta se a imagem parecer em negativo.'],
  ])('shows %s as %s', (shown, want) => expect(shown).toBe(want))

  it.each([
    ['', 3],
    ['abc', 3],
    ['12,5', 12.5],
    ['1', 3],
    ['250', 100],
  ])('reads the width entry %j as %s cm', (entry, want) => expect(t.widthFromEntry(entry)).toBe(want))

  it('names the modes without dots and the custom preset and quality', () => {
    expect(t.noDotsNotice('remove')?.title).toBe('Modo atual: Remover cor do tecido — sem pontos')
    expect(t.noDotsNotice('original')?.text).toMatch(/^Mostra a arte original/)
    expect(t.noDotsNotice('mono')).toBeNull()
    const preta = applyHalftonePreset(D, 'preta')
    expect(t.presetCaption(preta)).toMatch(/^Camiseta preta:/)
    expect(t.presetCaption({ ...preta, dpi: 600 })).toMatch(/^Camiseta preta:/) // dpi is not a preset value
    expect(t.presetCaption({ ...preta, levelWhite: 186 })).toBe(t.PRESET_CUSTOM)
    expect(t.qualityCaption(D)).toBe('O melhor ponto de partida para camisetas.')
    expect(t.qualityCaption(with_({ lpi: 36 }))).toBe(t.QUALITY_CUSTOM)
  })

  it('warns of invisible inks, tiny dots and art that the separation removed', () => {
    expect(contrastRatio('#000000', '#ffffff')).toBeCloseTo(21, 9)
    expect(t.inkContrastWarning('#ffffff', '#f3f3f1')).toBe(t.INK_CONTRAST_WARNING)
    expect(t.inkContrastWarning('#ffffff', '#151517')).toBeNull()
    expect(t.minDotWarning(with_({ minDotMm: 0.09 }))).toBe(t.MIN_DOT_WARNING)
    expect(t.minDotWarning(with_({ minDotMm: 0.09, processing: 'remove' }))).toBeNull()
    expect(t.minDotWarning(with_({ minDotMm: 0.1 }))).toBeNull()
    const eaten = { pixels: 1000, removed: 990, transition: 5, solid: 5, edges: 0 }
    expect(t.nearlyNothingLeft('selective', eaten, '#151517')).toContain('a cor da camiseta preta,')
    expect(t.nearlyNothingLeft('remove', eaten, '#f3f3f1')).toContain('a cor da camiseta branca,')
    expect(t.nearlyNothingLeft('selective', { ...eaten, removed: 985, solid: 10 }, '#151517')).toBeNull() // 1.5 % kept
    expect(t.nearlyNothingLeft('mono', eaten, '#151517')).toBeNull()
  })

  it('lists the plan details with shares of the visible pixels and Brazilian grouping', () => {
    const plan = {
      kind: 'selective', dotCount: 123456, minDotMm: 0.18, isolatedRemoved: 1200,
      analysis: { w: 1600, h: 1200 }, stats: { pixels: 2000, removed: 500, transition: 300, solid: 1200, edges: 4321 }, histogram: null,
    }
    expect(detailsRows('selective', { w: 3000, h: 2250 }, plan)).toEqual([
      ['Modo', 'Halftone seletivo'],
      ['Imagem original', '3000 × 2250 px'],
      ['Resolução analisada', '1600 × 1200 px'],
      ['Removido', '25,0%'],
      ['Reticulado (transição)', '15,0%'],
      ['Preservado (sólido)', '60,0%'],
      ['Pixels de contorno protegidos', '4.321'],
      ['Pontos', '123.456'],
      ['Pontos isolados removidos', '1.200'],
      ['Menor ponto', '0,2 mm'],
    ])
    expect(detailsRows('mono', { w: 10, h: 10 }, null)).toHaveLength(2)
  })

  it.each([
    ['selective', ['colourCard', 'reach', 'restoreOriginal', 'separation', 'colourProtection', 'selectiveOnly', 'printCard']],
    ['remove', ['colourCard', 'restoreOriginal', 'separation', 'colourProtection']],
    ['original', []],
    ['black', ['blackCard', 'restoreOriginal', 'printCard']],
    ['mono', ['inkSwatches', 'restoreOriginal', 'tones', 'sharpness', 'printCard']],
    ['color', ['imageColourCaption', 'restoreOriginal', 'tones', 'sharpness', 'saturation', 'printCard']],
  ] as const)('shows in %s mode only its controls', (processing, want) => {
    const shows = panelShows(with_({ processing }))
    expect(Object.keys(shows).filter((k) => shows[k as keyof typeof shows])).toEqual(want)
  })

  it('shows tones for a selective screen of everything and hides colour protection for luminance', () => {
    expect(panelShows(with_({ transitionOnly: false })).tones).toBe(true)
    expect(panelShows(with_({ method: 'luma' })).colourProtection).toBe(false)
  })
})
