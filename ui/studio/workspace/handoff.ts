// Results handed from one tool to another without exporting: the gang sheet's inbox
// (`GangInboxItem`), the separation tool's source (`SilkSource`) and the "Usar resultado em…" menu.
import { computed, signal } from '@preact/signals'
import type { RasterImage, StageId } from '../document/artwork'
import { frameKey } from '../document/crop_frame'
import type { Studio } from '../document/studio'
import { baseName } from '../document/tab_names'
import { versionLabel } from '../document/versions'

export type GangInboxItem = Readonly<
  {
    id: string // "t{ms}-{n}" or "t{ms}-s{layer index}"
    name: string
    widthMm: number
    heightMm: number
    origin: string // shown by the gang sheet: the version label, "Vetorizar (SVG)" or "Separar cores (camada)"
  } & ({ kind: 'raster'; blob: Blob; dpi: number } | { kind: 'svg'; svg: string })
>

export type SilkSource = Readonly<{
  key: string // "{load key}|{removal version or 0}|{canonical frame}"
  name: string
  canvas: RasterImage // the current image
  physicalCm: Readonly<{ w: number; h: number }>
  origin: string
  /** The committed artwork re-read from the file at `longestSide`; the current image on failure. */
  full: (longestSide: number) => Promise<RasterImage>
  artId: number
  artSig: string // "{sem-fundo or -}|{canonical frame}"
}>

const inbox = signal<readonly GangInboxItem[]>([])
export const gangInbox = computed(() => inbox.value)

let itemCounter = 0
export const nextInboxId = (ms = Date.now()) => `t${ms}-${++itemCounter}`

export function addToInbox(items: readonly GangInboxItem[]): void {
  if (items.length) inbox.value = [...inbox.value, ...items]
}

/** The gang sheet reports the items it took; they leave the inbox. */
export function consumeInbox(ids: readonly string[]): void {
  const gone = new Set(ids)
  const left = inbox.value.filter((i) => !gone.has(i.id))
  if (left.length !== inbox.value.length) inbox.value = left
}

export type SilkSourceInput = Readonly<{
  studio: Studio
  current: RasterImage
  printedHeightCm: number
  removalVersion: number // 0 without removal
  artId: number
  full: (longestSide: number) => Promise<RasterImage>
}>

export function makeSilkSource(i: SilkSourceInput): SilkSource | null {
  const { studio: s } = i
  if (!s.image) return null
  const frame = frameKey(s.committed.frame)
  return {
    key: `${s.image.key}|${i.removalVersion}|${frame}`,
    name: baseName(s.image.name),
    canvas: i.current,
    physicalCm: { w: s.cfg.widthCm, h: i.printedHeightCm },
    origin: versionLabel(s.committed, false),
    full: i.full,
    artId: i.artId,
    artSig: `${s.committed.cut.applied ? 'sem-fundo' : '-'}|${frame}`,
  }
}

// ---- "Usar resultado em…" ----

export type UseResultEntry = Readonly<{ id: StageId; label: string; note?: string }>

const FROM_ARTWORK: readonly UseResultEntry[] = [
  { id: 'fundo', label: 'Remover fundo' },
  { id: 'recorte', label: 'Recortar' },
  { id: 'halftone', label: 'Halftone' },
  { id: 'vetorizar', label: 'Vetorizar', note: 'a arte sem a retícula' },
  { id: 'camiseta', label: 'Mockup' },
  { id: 'gang', label: 'Gang Sheet', note: 'no tamanho de impressão' },
  { id: 'silk', label: 'Separar cores', note: 'a imagem confirmada' },
]

/** The menu's entries for the open tool (empty: the menu is not offered). */
export function useResultEntries(stage: StageId, hasVector: boolean): readonly UseResultEntry[] {
  if (stage === 'fundo' || stage === 'recorte' || stage === 'halftone') return FROM_ARTWORK.filter((e) => e.id !== stage)
  if (stage === 'vetorizar' && hasVector) return [{ id: 'gang', label: 'Gang Sheet', note: 'SVG vetorial' }]
  return []
}

/** The menu's heading "Fonte: {source}". `liveCut` and `editedFrame` are the open tool's edits. */
export function useResultSource(s: Studio, edits: Readonly<{ liveCut?: Studio['committed']['cut']; editedFrame?: Studio['cropInForce'] }> = {}): string {
  switch (s.stage) {
    case 'vetorizar':
      return 'Vetor gerado (SVG)'
    case 'halftone':
      return versionLabel({ ...s.committed, ht: { applied: true, cfg: s.cfg } })
    case 'fundo':
      return versionLabel({ ...s.committed, cut: edits.liveCut ?? s.committed.cut }, false)
    case 'recorte':
      return versionLabel({ ...s.committed, frame: edits.editedFrame !== undefined ? edits.editedFrame : s.cropInForce }, false)
    default:
      return versionLabel(s.committed)
  }
}
