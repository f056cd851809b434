// Messages of the halftone plan worker ("halftone-plano"): the export size for a print size, and
// the summary and print files of a plan (its PNG at a DPI, its SVG). Each export registers its source, builds
// the plan, writes the file and frees both, so nothing stays resident between exports.
// The live preview's messages keep sources resident instead (at most two) and build plans from
// settings alone; a build waiting when a newer one arrives is answered "superseded".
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
  // desktop: the desktop window's export limits (the asked DPI up to 1200), not the browser's budget
  | { type: 'size'; id: number; widthCm: number; heightCm: number; dpi: number; desktop: boolean }
  | ({ type: 'summary'; id: number } & PlanInput)
  | ({ type: 'print-png'; id: number; dpi: number; desktop: boolean } & PlanInput)
  | ({ type: 'svg'; id: number; maxDots: number } & PlanInput)
  // the desktop's print PNG sent piece by piece to the host's save stream, with progress replies
  | ({ type: 'print-stream'; id: number; dpi: number; hostStream: number } & PlanInput)

export type HalftoneReply =
  | { type: 'size'; id: number; size: ExportSize }
  | { type: 'summary'; id: number; plan: PlanSummary }
  | { type: 'print-png'; id: number; png: ArrayBuffer; size: ExportSize; plan: PlanSummary }
  | { type: 'svg'; id: number; svg: string; hybrid: boolean; note: string; plan: PlanSummary }
  | { type: 'print-progress'; id: number; rowsDone: number; rows: number }
  | { type: 'print-stream'; id: number; bytes: number; transparent: boolean; size: ExportSize; plan: PlanSummary }
  | ErrorReply

/** The working image of a preview with the background options it is registered with. */
export type PreviewSource = Readonly<{ raster: PlanRaster; removeBg: boolean; tolerance: number }>

/** The source's background removal: the colour removed, or why nothing was. */
export type BackgroundOutcome = Readonly<{ removed: boolean; color: string | null; reason: string }>

/** A window of a plan painted at `scale` pixels per cm, its top-left at (offsetX, offsetY) cm of the art. */
export type PaintWindow = Readonly<{ scale: number; offsetX: number; offsetY: number; width: number; height: number }>

/** What a build returns: the plan's summary (with its id in the host), the plan painted for the
 *  window asked with the build (the stage's view at screen resolution) or, without one, its whole
 *  preview raster, and the background removal of its source. */
export type PreviewData = Readonly<{
  pid: number
  plan: PlanSummary & { cellCm: number; stats: Record<string, number> | null }
  scale: number // preview raster pixels per cm
  window: PaintWindow // what `raster` shows
  raster: PlanRaster
  background: BackgroundOutcome
}>

export type PreviewRequest =
  | { type: 'source'; sid: number; src: PreviewSource }
  | { type: 'drop'; sid: number }
  | { type: 'build'; id: number; sid: number; settings: string; heightCm: number; window: PaintWindow | null }
  | { type: 'paint'; id: number; pid: number; window: PaintWindow }
  | { type: 'mask'; id: number; pid: number }
  | { type: 'plan-png'; id: number; pid: number; dpi: number }
  | { type: 'plan-svg'; id: number; pid: number; maxDots: number }
  | { type: 'dtf'; id: number }

export type PreviewTiming = { plan: number; bitmap: number }

export type PreviewReply =
  | { type: 'done'; id: number; data: PreviewData; timing: PreviewTiming }
  | { type: 'superseded'; id: number }
  | { type: 'painted'; id: number; raster: PlanRaster }
  | { type: 'mask'; id: number; raster: PlanRaster } // the plan's diagnostic, at its analysis size
  | { type: 'plan-png'; id: number; png: ArrayBuffer; size: ExportSize }
  | { type: 'plan-svg'; id: number; svg: string; hybrid: boolean; note: string }
  | { type: 'dtf'; id: number; png: ArrayBuffer }
  | ErrorReply
