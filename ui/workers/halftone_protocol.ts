// Messages of the halftone plan worker ("halftone-plano"): the export size for a print size, and
// the summary and print files of a plan (its PNG at a DPI, its SVG). Each export registers its source, builds
// the plan, writes the file and frees both, so nothing stays resident between exports.
import type { ErrorReply } from '../engine/worker_client'

/** RGBA pixels, straight alpha, rows packed. */
export type PlanRaster = { width: number; height: number; data: ArrayBuffer }

export type ExportSize = { dpi: number; limited: boolean; widthPx: number; heightPx: number }

export type PlanSummary = {
  kind: 'dots' | 'black' | 'selective' | 'remove' | 'original'
  widthCm: number
  heightCm: number
  dotCount: number
  analysis: { w: number; h: number } | null
}

export type PlanInput = {
  source: PlanRaster // the current image (long side at most 2048 px)
  analysis: PlanRaster | null // a high-resolution re-read for the per-pixel modes, when one was made
  settings: string // the halftone settings record as JSON
  heightCm: number
}

export type HalftoneRequest =
  | { type: 'size'; id: number; widthCm: number; heightCm: number; dpi: number }
  | ({ type: 'summary'; id: number } & PlanInput)
  | ({ type: 'print-png'; id: number; dpi: number } & PlanInput)
  | ({ type: 'svg'; id: number; maxDots: number } & PlanInput)

export type HalftoneReply =
  | { type: 'size'; id: number; size: ExportSize }
  | { type: 'summary'; id: number; plan: PlanSummary }
  | { type: 'print-png'; id: number; png: ArrayBuffer; size: ExportSize; plan: PlanSummary }
  | { type: 'svg'; id: number; svg: string; hybrid: boolean; note: string; plan: PlanSummary }
  | ErrorReply
