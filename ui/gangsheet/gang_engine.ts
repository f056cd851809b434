// The gang sheet's engine calls, the same in its workers ("gang-encaixe", "gang-otimizar") and in the
// page when workers cannot start: records go in as JSON, results come back as plain records.
import { callEngine, takeResultBytes, takeResultText, withBytes, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import type { GangArt, GangItem, GangLayout, GangRoll, Placement } from './records'

export type ArtAnalysis = Pick<GangArt, 'pxW' | 'pxH' | 'hasAlpha' | 'solidBg' | 'alphaBox' | 'coverage' | 'mask'>

export type ArrangeReport = Readonly<{
  requested: number
  placed: number
  invalid: readonly { itemId: string; reason: string }[]
  ms: number
  strategy: number
  method: 'caixas' | 'contorno'
  baselineLengthMm: number
  baselinePlaced: number
}>

export type OptimiseCandidate = Readonly<{ id: 'convencional' | 'atual' | 'otimizado'; label: string; lengthMm: number; placed: number; complete: boolean }>
export type OptimiseReport = Readonly<{
  requested: number
  candidates: readonly OptimiseCandidate[]
  chosen: OptimiseCandidate['id']
  attempts: number
  timedOut: boolean
  ms: number
  method: 'caixas' | 'contorno'
  comparable: boolean
}>

export type SheetProblem = Readonly<{ level: 'error' | 'warning' | 'info'; code: string; message: string; keys: readonly string[]; itemId?: string }>
export type SheetCheck = Readonly<{
  lengthMm: number
  problems: readonly SheetProblem[]
  warnings: readonly SheetProblem[]
  stats: Readonly<Record<string, number | null>>
}>

export type ExportPart = Readonly<{ fileName: string; widthPx: number; heightPx: number; widthMm: number; heightMm: number; pieces: number }>
export type ExportInfo = Readonly<{ fileName: string; zip: boolean; dpi: number; parts: readonly ExportPart[] }>
export type ExportArt = Readonly<{ id: string; svgText: string } | { id: string; rgba: Uint8Array; width: number; height: number }>

function call<T>(m: EngineModule, name: `_kp_gang_${string}`, request: unknown): T {
  withText(m, JSON.stringify(request), (ptr, len) => callEngine(m, name, ptr, len))
  return JSON.parse(takeResultText(m)) as T
}

/** The analysis of an art's pixels (an SVG's rendition counts as transparent and always gets a mask). */
export function analyseArt(m: EngineModule, rgba: Uint8Array, width: number, height: number, svg: boolean): ArtAnalysis {
  withBytes(m, rgba, (ptr) => callEngine(m, '_kp_gang_analyse_art', ptr, width, height, svg ? 1 : 0))
  const a = JSON.parse(takeResultText(m)) as ArtAnalysis
  return { pxW: a.pxW, pxH: a.pxH, hasAlpha: a.hasAlpha, solidBg: a.solidBg, alphaBox: a.alphaBox, coverage: a.coverage, mask: a.mask }
}

export function defaultItemSize(m: EngineModule, art: GangArt, roll: GangRoll): { widthMm: number; heightMm: number } {
  return call(m, '_kp_gang_default_size', { art, roll })
}

export function sheetSignature(m: EngineModule, items: readonly GangItem[], roll: GangRoll): string {
  withText(m, JSON.stringify({ items, roll }), (ptr, len) => callEngine(m, '_kp_gang_signature', ptr, len))
  return takeResultText(m)
}

/** "Organizar automaticamente": boxes, or with arts also by the ink. */
export function arrangeSheet(m: EngineModule, items: readonly GangItem[], roll: GangRoll, arts: readonly GangArt[] | null) {
  return call<{ layout: GangLayout; report: ArrangeReport }>(m, '_kp_gang_arrange', { items, roll, arts })
}

/** "Otimização máxima"; `budgetMs` 0 bounds the search by `attempts` alone (reproducible anywhere). */
export function optimiseSheet(
  m: EngineModule,
  items: readonly GangItem[],
  roll: GangRoll,
  arts: readonly GangArt[],
  options: { attempts?: number; budgetMs?: number; seed?: number } = {},
) {
  return call<{ layout: GangLayout; report: OptimiseReport }>(m, '_kp_gang_optimise', { items, roll, arts, ...options })
}

export function checkSheet(
  m: EngineModule,
  placements: readonly Placement[],
  items: readonly GangItem[],
  roll: GangRoll,
  arts: readonly GangArt[] | null,
  baselineLengthMm?: number,
): SheetCheck {
  return call(m, '_kp_gang_check', { placements, items, roll, arts, baselineLengthMm })
}

/** The print file (one PNG, or the parts in a ZIP) and what it holds. */
export function exportSheet(
  m: EngineModule,
  request: {
    placements: readonly Placement[]
    items: readonly GangItem[]
    arts: readonly GangArt[]
    roll: GangRoll
    sheetLengthMm: number
    area: 'usable' | 'media'
    splitMm?: number
  },
  files: readonly ExportArt[],
): { bytes: Uint8Array; info: ExportInfo } {
  withText(m, JSON.stringify(request), (ptr, len) => callEngine(m, '_kp_gang_export_begin', ptr, len))
  for (const f of files)
    withText(m, f.id, (idPtr, idLen) => {
      if ('svgText' in f) withText(m, f.svgText, (ptr, len) => callEngine(m, '_kp_gang_export_svg', idPtr, idLen, ptr, len))
      else withBytes(m, f.rgba, (ptr) => callEngine(m, '_kp_gang_export_raster', idPtr, idLen, ptr, f.width, f.height))
    })
  callEngine(m, '_kp_gang_export_run')
  const bytes = takeResultBytes(m)
  callEngine(m, '_kp_gang_export_info')
  return { bytes, info: JSON.parse(takeResultText(m)) as ExportInfo }
}
