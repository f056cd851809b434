// The live preview's plans, the same in the plan worker and in the page: sources registered once
// (they stay in module memory with their pyramid and analysis), a plan built from a settings record
// and painted for the window the stage shows (or into its whole preview raster when its dots are too
// fine for the screen), and windows of the latest plan painted at any scale for the exact view, and
// its mask. One host per thread owns its sources, its latest plan and its paint buffer.
import { callEngine, takeResultBytes, takeResultText, withBytes, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import type { BackgroundOutcome, ExportSize, PaintWindow, PlanRaster, PreviewData, PreviewSource } from '../workers/halftone_protocol'
import { planPngIn, planSvgOf } from './plan_engine'

export const SOURCE_MISSING = 'A imagem de origem não está no worker.'
export const PLAN_GONE = 'O plano do halftone não existe mais.'

/** Pixels per cm of the preview raster: the long side between 1200 and 2400 px, at least 3.2 px per
 *  cell where that fits. */
export function previewScale(widthCm: number, heightCm: number, cellCm: number): number {
  const long = Math.max(widthCm, heightCm)
  return Math.min(2400 / long, Math.max(1200 / long, 3.2 / cellCm))
}

export const previewSize = (widthCm: number, heightCm: number, scale: number) => ({
  width: Math.max(1, Math.round(widthCm * scale)),
  height: Math.max(1, Math.round(heightCm * scale)),
})

/** Below this many screen pixels a cell, or without dots, the preview raster stands for the plan:
 *  dots painted straight at the screen's resolution would alias into a pattern of their own. */
export const RASTER_CELL_PX = 2.6
export const exactOnScreen = (dotCount: number, cellCm: number, scale: number) => dotCount > 0 && cellCm * scale >= RASTER_CELL_PX

/** The window of a plan's whole preview raster. */
export const previewWindow = (widthCm: number, heightCm: number, scale: number): PaintWindow => ({
  scale,
  offsetX: 0,
  offsetY: 0,
  ...previewSize(widthCm, heightCm, scale),
})

/** The cell of a plan in cm (from the ruling for plans that keep none). */
export const cellOf = (cellCm: number, settings: string) => (cellCm > 0 ? cellCm : 2.54 / (JSON.parse(settings) as { lpi: number }).lpi)

export type PlanHost = ReturnType<typeof planHost>

export function planHost(m: EngineModule) {
  const sources = new Map<number, { sid: number; background: BackgroundOutcome }>() // by preview sid
  let latest = 0 // the engine id of the latest plan (painted by the exact view, read by exports)
  let latestPlan: PreviewData['plan'] | null = null
  let buffer = { ptr: 0, bytes: 0 } // reused: fresh module memory is slow to touch

  const surface = (bytes: number): number => {
    if (buffer.bytes < bytes) {
      if (buffer.ptr) m._free(buffer.ptr)
      buffer = { ptr: 0, bytes: 0 }
      const ptr = m._malloc(bytes) >>> 0
      if (ptr === 0) throw new Error('Memória insuficiente para a prévia do halftone.')
      buffer = { ptr, bytes }
    }
    m.HEAPU8.fill(0, buffer.ptr, buffer.ptr + bytes)
    return buffer.ptr
  }

  /** Paints plan `pid` into a fresh transparent raster (copied out of module memory). */
  const paint = (pid: number, w: PaintWindow): PlanRaster => {
    const bytes = w.width * w.height * 4
    const ptr = surface(bytes)
    callEngine(m, '_kp_halftone_plan_paint', pid, ptr, w.width, w.height, w.scale, w.offsetX, w.offsetY, 0, 0, 0, 0, 0, 0)
    return { width: w.width, height: w.height, data: m.HEAPU8.slice(ptr, ptr + bytes).buffer }
  }

  const current = (pid: number) => {
    if (pid !== latest || !latestPlan) throw new Error(PLAN_GONE)
    return latestPlan
  }

  const drop = (sid: number) => {
    const held = sources.get(sid)
    if (held === undefined) return
    sources.delete(sid)
    m._kp_halftone_source_drop(held.sid)
  }

  return {
    add(sid: number, src: PreviewSource): void {
      drop(sid)
      const pixels = new Uint8Array(src.raster.data)
      withBytes(m, pixels, (ptr) =>
        callEngine(m, '_kp_halftone_source_add', ptr, src.raster.width, src.raster.height, src.removeBg ? 1 : 0, src.tolerance),
      )
      const added = JSON.parse(takeResultText(m)) as { sid: number; background: BackgroundOutcome }
      sources.set(sid, added)
    },
    drop,
    has: (sid: number) => sources.has(sid),
    /** Sources held, oldest first. */
    held: () => [...sources.keys()],
    /** Plan `settings` on source `sid`, painted for `view` when its dots can be shown there at that
     *  scale, else (or without a view) into its whole preview raster. */
    build(sid: number, settings: string, heightCm: number, view: PaintWindow | null = null): { data: PreviewData; timing: { plan: number; bitmap: number } } {
      const held = sources.get(sid)
      if (held === undefined) throw new Error(SOURCE_MISSING)
      const t0 = performance.now()
      withText(m, settings, (ptr, length) => callEngine(m, '_kp_halftone_plan_build', held.sid, ptr, length, heightCm))
      const plan = JSON.parse(takeResultText(m)) as PreviewData['plan'] & { pid: number }
      if (latest) m._kp_halftone_plan_release(latest)
      latest = plan.pid
      latestPlan = plan
      const t1 = performance.now()
      const scale = previewScale(plan.widthCm, plan.heightCm, cellOf(plan.cellCm, settings))
      const cellCm = cellOf(plan.cellCm, settings)
      const window = view && exactOnScreen(plan.dotCount, cellCm, view.scale) ? view : previewWindow(plan.widthCm, plan.heightCm, scale)
      const raster = paint(plan.pid, window)
      const { pid, ...summary } = plan
      const data = { pid, plan: { ...summary, cellCm }, scale, window, raster, background: held.background }
      return { data, timing: { plan: t1 - t0, bitmap: performance.now() - t1 } }
    },
    /** A window of plan `pid` (the latest one) at any scale. */
    paint(pid: number, w: PaintWindow): PlanRaster {
      current(pid)
      return paint(pid, w)
    },
    /** The mask of plan `pid` (the latest one) in its diagnostic colours, at its analysis size. */
    mask(pid: number): PlanRaster {
      const { analysis } = current(pid)
      callEngine(m, '_kp_halftone_plan_diagnostic', pid)
      const bytes = takeResultBytes(m)
      return { width: analysis?.w ?? 0, height: analysis?.h ?? 0, data: bytes.buffer as ArrayBuffer }
    },
    /** The print PNG of plan `pid` (the latest one) at `dpi`. */
    png(pid: number, dpi: number): { png: Uint8Array; size: ExportSize } {
      const p = current(pid)
      return planPngIn(m, pid, p.widthCm, p.heightCm, dpi)
    },
    /** The SVG of plan `pid` (the latest one). */
    svg(pid: number, maxDots: number): { svg: string; hybrid: boolean; note: string } {
      return planSvgOf(m, pid, current(pid).dotCount, maxDots)
    },
  }
}
