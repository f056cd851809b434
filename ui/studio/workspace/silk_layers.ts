// Layers sent back by the colour-separation tool: to the gang sheet as one vector item per layer, or
// joined into one SVG document opened in a new tab of the vector editor.
import { formatDecimal } from '../format'
import { sanitizeTabName } from '../document/tab_names'
import type { GangInboxItem } from './handoff'

export type SilkLayersPayload = Readonly<{
  name: string
  layers: readonly Readonly<{ name: string; svg: string }>[]
  widthMm: number
  heightMm: number
  viewBox: string
  target: 'gang' | 'vetor'
}>

const MAX_TITLE = 120
const PATH_ELEMENT = /<path\b[^>]*\/>/g

const escapeXml = (s: string) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;')
/** A length for an SVG attribute: at most two decimals, a dot. */
const mm = (v: number) => `${Number(v.toFixed(2))}mm`

export function layerInboxItems(p: SilkLayersPayload, ms: number): GangInboxItem[] {
  return p.layers.map((l, i) => ({
    id: `t${ms}-s${i}`,
    kind: 'svg',
    svg: l.svg,
    name: `${p.name} — ${l.name}`,
    widthMm: p.widthMm,
    heightMm: p.heightMm,
    origin: 'Separar cores (camada)',
  }))
}

export const layersSentText = (p: SilkLayersPayload) =>
  `${p.layers.length} camada(s) enviada(s) ao Gang Sheet, vetoriais e no tamanho real (${formatDecimal(p.widthMm / 10)} × ${formatDecimal(p.heightMm / 10)} cm).`

/** The joined document, or null when no layer has a path. */
export function layersDocument(p: SilkLayersPayload): string | null {
  const paths = p.layers.flatMap((l) => l.svg.match(PATH_ELEMENT) ?? [])
  if (!paths.length) return null
  const title = escapeXml(Array.from(p.name).slice(0, MAX_TITLE).join(''))
  return [
    '<?xml version="1.0" encoding="UTF-8"?>',
    `<svg xmlns="http://www.w3.org/2000/svg" width="${mm(p.widthMm)}" height="${mm(p.heightMm)}" viewBox="${escapeXml(p.viewBox)}">`,
    `<title>${title} — ${p.layers.length} camada(s) da separação</title>`,
    ...paths,
    '</svg>',
    '',
  ].join('\n')
}

export const layersTabName = (p: SilkLayersPayload) => `${sanitizeTabName(p.name) ?? 'arte'} — camadas.svg`
export const NO_LAYER_PATHS = 'Nenhuma camada tinha contorno para enviar.'
export const LAYERS_OPEN_FAILED = 'Não foi possível abrir as camadas no editor de vetor agora. Nada foi alterado.'
export const layersOpenedText = (p: SilkLayersPayload) =>
  `${p.layers.length} camada(s) abertas numa aba nova do editor de vetor (${formatDecimal(p.widthMm / 10)} cm, mesmas cores e registro). A arte anterior continua na aba dela.`
