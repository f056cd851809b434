// The studio's export formats: which are available for the artwork as it stands, with the texts the
// panel shows, and the names and sentences of the files they write. Pure: the panel and the runs
// read these; tests pin them.
import { currentQualityLevel } from '../../halftone/quality'
import type { HalftoneProcessing, HalftoneSettings } from '../../halftone/settings'
import { committedHalftone } from '../document/stage_edits'
import type { Studio } from '../document/studio'
import { formatDecimal } from '../format'
import { savedWord } from './saved_word'

/** What availability depends on: the state of the artwork only. */
export type ExportFacts = Readonly<{
  hasImage: boolean
  htApplied: boolean
  processing: HalftoneProcessing // of the applied halftone
}>

/** The panel's texts of a format; `reason` says why it is unavailable now (null when available). */
export type FormatTexts = Readonly<{ label: string; description: string; reason: string | null }>

export const NO_IMAGE_REASON = 'Envie uma imagem primeiro.'

export function exportFacts(s: Studio): ExportFacts {
  const ht = committedHalftone(s)
  return { hasImage: !!s.image, htApplied: ht.applied, processing: ht.cfg.processing }
}

const planKind = (p: HalftoneProcessing) => (p === 'mono' || p === 'color' ? 'dots' : p)
const needsImage = (f: ExportFacts, reason: string | null) => (f.hasImage ? reason : NO_IMAGE_REASON)

export function printPngTexts(f: ExportFacts): FormatTexts {
  return {
    label: 'PNG — arte para impressão',
    description: f.htApplied
      ? 'Transparente, com o halftone aplicado, na resolução escolhida.'
      : 'Transparente, como a arte está (sem halftone), na resolução escolhida.',
    reason: needsImage(f, null),
  }
}

export function halftoneSvgTexts(f: ExportFacts): FormatTexts {
  const selective = f.htApplied && f.processing === 'selective'
  const reason = !f.htApplied
    ? 'Aplique um halftone para baixar o SVG da retícula.'
    : planKind(f.processing) === 'dots' || selective
      ? null
      : 'Este modo de halftone não gera pontos: o SVG seria só uma imagem embutida. Use o PNG.'
  return {
    label: selective ? 'SVG — retícula do halftone (híbrido)' : 'SVG — retícula do halftone',
    description: selective
      ? 'Pontos em vetor; as áreas sólidas vão como imagem embutida (não são vetoriais).'
      : 'Cada ponto da retícula é uma curva vetorial; fundo transparente.',
    reason: needsImage(f, reason),
  }
}

/** The format last chosen in this tool if still available, else the tool's own (the print PNG unless
 *  the tool names another) if available, else the first available. */
export function chooseFormat(
  formats: readonly Readonly<{ id: string; reason: string | null }>[],
  lastChosen: string | undefined,
  toolFormat = 'png',
): string | null {
  const available = formats.filter((x) => x.reason === null)
  return (available.find((x) => x.id === lastChosen) ?? available.find((x) => x.id === toolFormat) ?? available[0])?.id ?? null
}

/** Sizes in file names: Brazilian format, at most two decimals, commas as "_". */
const nameNumber = (n: number) => formatDecimal(n, 2).replaceAll(',', '_')
/** The print PNG's name: "halftone-…" when a halftone is in it, "arte-…" for the artwork as it is. */
export const printPngName = (w: number, h: number, dpi: number, halftone: boolean) =>
  `${halftone ? 'halftone' : 'arte'}-${nameNumber(w)}x${nameNumber(h)}cm-${dpi}dpi.png`
export const halftoneSvgName = (w: number, h: number) => `halftone-${nameNumber(w)}x${nameNumber(h)}cm.svg`

export const sizeCm = (w: number, h: number) => `${formatDecimal(w)} × ${formatDecimal(h)} cm`
export const sizePx = (w: number, h: number) => `${w} × ${h} px`

/** Pixel width a print of `widthCm` needs at `dpi`. */
export const requiredWidthPx = (widthCm: number, dpi: number) => Math.round((widthCm / 2.54) * dpi)

/** The print PNG's resolution note, or null when the file has enough pixels (or is a sample). */
export function resolutionNote(o: { nativeW: number; widthCm: number; dpi: number; cropped: boolean; sample: boolean }): string | null {
  const required = requiredWidthPx(o.widthCm, o.dpi)
  if (o.sample || o.nativeW >= 0.9 * required) return null
  const what = o.cropped ? 'A região recortada' : 'A imagem original'
  return (
    `${what} tem ${o.nativeW} px de largura; para ${o.dpi} DPI nesta largura seriam necessários ${required} px. ` +
    'A nitidez fica limitada à resolução do arquivo — não há detalhe a mais do que ele tem.'
  )
}

export const limitNote = (requested: number, effective: number) =>
  `O navegador não gera ${requested} DPI neste tamanho: o PNG sairá a ${effective} DPI. Para tamanhos grandes, use um SVG.`

/** " · {preset} rende melhor a {DPI} DPI" when the halftone's quality level asks for more DPI. */
export function presetDpiHint(cfg: HalftoneSettings, htApplied: boolean): string {
  const level = htApplied ? currentQualityLevel(cfg) : null
  return level && level.dpi > cfg.dpi ? ` · ${level.label} rende melhor a ${level.dpi} DPI` : ''
}

/** "PNG transparente" only for a file with transparency (an opaque photo is a plain PNG). */
export const pngDoneNotice = (W: number, H: number, dpi: number, w: number, h: number, transparent: boolean, note: string | null) =>
  `${transparent ? 'PNG transparente' : 'PNG'} ${savedWord()}: ${W} × ${H} px a ${dpi} DPI (${sizeCm(w, h)})${note ? ` — ${note}` : ''}.`

export const svgDoneNotice = (w: number, h: number, planNote: string, analysisNote: string | null) =>
  `SVG da retícula ${savedWord()} (${sizeCm(w, h)}, fundo transparente). ${planNote}${analysisNote ? ` (${analysisNote})` : ''}`
