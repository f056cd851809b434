// The artwork's export formats: availability, choice, file names and notices.
import { describe, expect, it } from 'vitest'
import { defaultHalftoneSettings as D, type HalftoneProcessing } from '../../halftone/settings'
import {
  chooseFormat,
  halftoneSvgName,
  halftoneSvgTexts,
  limitNote,
  NO_IMAGE_REASON,
  pngDoneNotice,
  presetDpiHint,
  printPngName,
  printPngTexts,
  resolutionNote,
  svgDoneNotice,
  type ExportFacts,
} from './formats'
import { EXPORT_FORMATS, TOOLS } from '../tools/registry'

const facts = (htApplied: boolean, processing: HalftoneProcessing = 'mono', hasImage = true) => ({ hasImage, htApplied, processing })
// The artwork's two formats as the panel lists them (the image tool's, then the halftone tool's).
const exportFormats = (f: ExportFacts) => [
  { id: 'png', ...printPngTexts(f) },
  { id: 'svg-halftone', ...halftoneSvgTexts(f) },
]
const reasons = (f: ReturnType<typeof exportFormats>) => Object.fromEntries(f.map((x) => [x.id, x.reason]))

describe('export formats', () => {
  it('offers the halftone SVG only for an applied halftone that makes dots', () => {
    const cases: [ReturnType<typeof facts>, string | null][] = [
      [facts(false), 'Aplique um halftone para baixar o SVG da retícula.'],
      [facts(true, 'mono'), null],
      [facts(true, 'color'), null],
      [facts(true, 'selective'), null],
      ...(['black', 'remove', 'original'] as const).map(
        (p) => [facts(true, p), 'Este modo de halftone não gera pontos: o SVG seria só uma imagem embutida. Use o PNG.'] as [ReturnType<typeof facts>, string],
      ),
    ]
    for (const [f, reason] of cases) expect(reasons(exportFormats(f))).toEqual({ png: null, 'svg-halftone': reason })
  })

  it('names and describes by the applied plan, and every format waits for an image', () => {
    const [png, svg] = exportFormats(facts(true, 'selective'))
    expect(svg.label).toBe('SVG — retícula do halftone (híbrido)')
    expect(svg.description).toBe('Pontos em vetor; as áreas sólidas vão como imagem embutida (não são vetoriais).')
    expect(png.description).toBe('Transparente, com o halftone aplicado, na resolução escolhida.')
    expect(exportFormats(facts(false))[0].description).toBe('Transparente, como a arte está (sem halftone), na resolução escolhida.')
    expect(exportFormats(facts(true, 'mono'))[1].label).toBe('SVG — retícula do halftone')
    expect(exportFormats(facts(true, 'mono', false)).map((f) => f.reason)).toEqual([NO_IMAGE_REASON, NO_IMAGE_REASON])
  })

  it('lists the formats of the tools and chooses the last choice of the tool, else the first available', () => {
    const both = exportFormats(facts(true, 'mono'))
    const pngOnly = exportFormats(facts(false))
    expect(EXPORT_FORMATS.map((f) => f.id)).toEqual(['png', 'png-cutout', 'svg-halftone', 'svg-vector', 'png-mockup'])
    expect(chooseFormat(both, 'svg-halftone')).toBe('svg-halftone')
    expect(chooseFormat(pngOnly, 'svg-halftone')).toBe('png')
    expect(chooseFormat(both, undefined)).toBe('png')
    expect(chooseFormat(exportFormats(facts(false, 'mono', false)), undefined)).toBeNull()
  })

  const offered = (...ids: string[]) => ['png', 'svg-halftone', 'svg-vector'].map((id) => ({ id, reason: ids.includes(id) ? null : 'não' }))
  it.each([
    [offered('png', 'svg-vector'), undefined, 'svg-vector', 'svg-vector'],
    [offered('png', 'svg-vector'), 'png', 'svg-vector', 'png'],
    [offered('png'), undefined, 'svg-vector', 'png'],
    [offered('svg-halftone', 'svg-vector'), 'png', undefined, 'svg-halftone'],
    [offered('png', 'svg-halftone'), 'svg-vector', 'svg-halftone', 'svg-halftone'],
  ])('chooses the last choice, else the tool’s own format, else the first available %#', (formats, last, own, want) => {
    expect(chooseFormat(formats, last, own)).toBe(want)
  })

  it('a tool opens the export panel on one of the formats the tools offer', () => {
    const owned = TOOLS.filter((t) => t.exportFormat !== undefined)
    expect(owned.length).toBeGreaterThan(0)
    for (const t of owned) expect(EXPORT_FORMATS.map((f) => f.id)).toContain(t.exportFormat)
  })
})

describe('export texts', () => {
  it('writes sizes in file names with at most two decimals and "_" for the comma', () => {
    expect(printPngName(25, 31.25, 300, true)).toBe('halftone-25x31_25cm-300dpi.png')
    expect(printPngName(10.005, 7.333333, 372, true)).toBe('halftone-10_01x7_33cm-372dpi.png')
    expect(printPngName(25, 31.25, 300, false)).toBe('arte-25x31_25cm-300dpi.png')
    expect(halftoneSvgName(25, 31.25)).toBe('halftone-25x31_25cm.svg')
  })

  it('notes a file too small for the print and skips samples', () => {
    const base = { widthCm: 25, dpi: 300, cropped: false, sample: false } // 2953 px needed
    expect(resolutionNote({ ...base, nativeW: 2658 })).toBeNull() // 0.9 × 2953 = 2657.7
    expect(resolutionNote({ ...base, nativeW: 2657 })).toBe(
      'A imagem original tem 2657 px de largura; para 300 DPI nesta largura seriam necessários 2953 px. ' +
        'A nitidez fica limitada à resolução do arquivo — não há detalhe a mais do que ele tem.',
    )
    expect(resolutionNote({ ...base, nativeW: 800, cropped: true })).toMatch(/^A região recortada tem 800 px/)
    expect(resolutionNote({ ...base, nativeW: 800, sample: true })).toBeNull()
  })

  it('says what was written', () => {
    expect(pngDoneNotice(2953, 3691, 300, 25, 31.25, true, null)).toBe('PNG transparente baixado: 2953 × 3691 px a 300 DPI (25 × 31,25 cm).')
    expect(pngDoneNotice(2953, 3691, 300, 25, 31.25, false, null)).toBe('PNG baixado: 2953 × 3691 px a 300 DPI (25 × 31,25 cm).')
    expect(pngDoneNotice(10, 20, 150, 1.5, 3, false, 'feito a partir do arquivo original (4096 × 2731 px)')).toBe(
      'PNG baixado: 10 × 20 px a 150 DPI (1,5 × 3 cm) — feito a partir do arquivo original (4096 × 2731 px).',
    )
    expect(svgDoneNotice(25, 31.25, 'Nota.', null)).toBe('SVG da retícula baixado (25 × 31,25 cm, fundo transparente). Nota.')
    expect(limitNote(600, 372)).toBe('O navegador não gera 600 DPI neste tamanho: o PNG sairá a 372 DPI. Para tamanhos grandes, use um SVG.')
    const detailed = { ...D, lpi: 50, minDotMm: 0.12, detail: 0.5, dpi: 300 as const }
    expect(presetDpiHint(detailed, true)).toBe(' · Detalhado rende melhor a 600 DPI')
    expect(presetDpiHint({ ...detailed, dpi: 600 }, true)).toBe('')
    expect(presetDpiHint(detailed, false)).toBe('')
  })
})
