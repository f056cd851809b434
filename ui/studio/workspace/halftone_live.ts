// The halftone's live preview kept in step with the studio: rebuilt in the plan worker (or in the
// page when the worker cannot run or failed) when the current image or the plan's settings change,
// 20 ms after a change that finds the preview at rest and 150 ms after a change that comes while one
// is still waiting or being built (a slider drag); a newer change cancels the timer and the
// outstanding build. Each build paints the plan for the window the stage last showed (where its dots
// are not too fine for the screen), so new dots reach a close view without painting the whole preview
// raster first.
import { effect } from '@preact/signals'
import { printedHeightCm, type RasterImage } from '../document/artwork'
import { currentImage } from '../crop/current_image'
import { state } from '../store'
import type { HalftoneSettings } from '../../halftone/settings'
import {
  buildInPage,
  isSuperseded,
  PAGE_FALLBACK,
  previewWorkerAllowed,
  previewWorkerClient,
  pagePng,
  pageSvg,
  releasePage,
  type Built,
  type PreviewWorkerClient,
} from '../../halftone/preview_client'
import { dtfTestPngIn } from '../../halftone/plan_engine'
import { loadEngine } from '../../engine/module'
import type { ExportSize, PaintWindow, PreviewSource } from '../../workers/halftone_protocol'
import { halftonePreview, livePlan, reportHalftonePreview, reportLivePlan, type LivePlan } from './halftone_preview'

export const FIRST_DELAY_MS = 20
export const LATER_DELAY_MS = 150

// The print DPI changes only the print files, never the plan.
export const planSettingsKey = (cfg: HalftoneSettings, heightCm: number) => `${JSON.stringify({ ...cfg, dpi: 0 })}|${heightCm}`

// One source object per working raster and background options, so the worker receives each once.
let last: { raster: RasterImage; source: PreviewSource } | null = null
function sourceFor(raster: RasterImage, removeBg: boolean, tolerance: number): PreviewSource {
  const r = last?.raster === raster ? last.source : null
  if (r && r.removeBg === removeBg && r.tolerance === tolerance) return r
  const whole = raster.data.byteOffset === 0 && raster.data.byteLength === raster.data.buffer.byteLength
  const data = whole ? (raster.data.buffer as ArrayBuffer) : raster.data.slice().buffer
  const source = { raster: { width: raster.width, height: raster.height, data }, removeBg, tolerance }
  last = { raster, source }
  return source
}

let client: PreviewWorkerClient | null = null
const workerClient = () =>
  (client ??= previewWorkerClient(() => new Worker(new URL('../../workers/halftone.worker.ts', import.meta.url), { type: 'module' })))

/** The client of the open preview's worker (null without one), for windows and print files of its plan. */
export const previewWorker = () => client

let sourceKeys = new WeakMap<PreviewSource, number>()
let nextSourceKey = 1
const sourceKey = (s: PreviewSource) => {
  let k = sourceKeys.get(s)
  if (k === undefined) sourceKeys.set(s, (k = nextSourceKey++))
  return k
}

// The art's part of the stage at screen resolution, as the stage last drew it (null before it draws).
let stageWindow: PaintWindow | null = null

/** The stage reports the window of the art it shows; the next build paints its plan there. */
export function followStageWindow(w: PaintWindow | null): void {
  stageWindow = w
}

async function buildPlan(source: PreviewSource, settings: string, heightCm: number): Promise<Built> {
  const window = stageWindow
  if (previewWorkerAllowed()) {
    try {
      return { ...(await workerClient().build(source, settings, heightCm, window)), place: 'worker' }
    } catch (e) {
      if (isSuperseded(e)) throw e
      console.warn(PAGE_FALLBACK, e)
    }
  }
  return buildInPage(source, settings, heightCm, window)
}

/** The preview's plan when it is ready and was built from these settings, this height and these
 *  pixels (the same buffer), so an export can be made from it instead of planning again. */
export function currentPreviewPlan(cfg: HalftoneSettings, heightCm: number, pixels: ArrayBuffer): LivePlan | null {
  const p = livePlan.peek()
  if (!p || halftonePreview.peek() !== 'ready' || p.source.raster.data !== pixels) return null
  return p.key === `${sourceKey(p.source)}|${planSettingsKey(cfg, heightCm)}` ? p : null
}

/** The print PNG of the preview's plan at `dpi`, made where the plan lives. */
export async function previewPlanPng(p: LivePlan, dpi: number): Promise<{ png: Uint8Array; size: ExportSize }> {
  const pid = p.built.data.pid
  if (p.built.place === 'page' || !client) return pagePng(pid, dpi)
  const r = await client.png(pid, dpi)
  return { png: new Uint8Array(r.png), size: r.size }
}

/** The SVG of the preview's plan, made where the plan lives; refused above `maxDots` dots. */
export function previewPlanSvg(p: LivePlan, maxDots: number): Promise<{ svg: string; hybrid: boolean; note: string }> {
  const pid = p.built.data.pid
  return p.built.place === 'page' || !client ? pageSvg(pid, maxDots) : client.svg(pid, maxDots)
}

/** The DTF calibration file, written by the engine (in the worker when it can run). */
export async function dtfTestFile(): Promise<Uint8Array> {
  if (previewWorkerAllowed()) {
    try {
      return await workerClient().dtf()
    } catch (e) {
      console.warn(PAGE_FALLBACK, e)
    }
  }
  return dtfTestPngIn(await loadEngine())
}

/** Keeps the preview in step with the studio until the returned function is called. */
export function watchHalftonePreview(): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined
  let building = 0 // builds posted and not settled
  let wanted = ''
  const stop = effect(() => {
    const s = state.value
    const current = currentImage.value
    if (!s.image || !current) {
      clearTimeout(timer)
      timer = undefined
      wanted = ''
      client?.cancel()
      reportLivePlan(null)
      reportHalftonePreview('none')
      return
    }
    const heightCm = printedHeightCm(s.cfg.widthCm, s.image, s.cropInForce)
    const source = sourceFor(current.raster, s.cfg.removeBg, s.cfg.tolerance)
    const key = `${sourceKey(source)}|${planSettingsKey(s.cfg, heightCm)}`
    // A change that leaves the plan as it is (applying, a tab name) keeps the build on its way.
    if (key === wanted) return
    const atRest = timer === undefined && building === 0
    clearTimeout(timer)
    timer = undefined
    wanted = key
    client?.cancel()
    if (livePlan.peek()?.key === key) {
      reportHalftonePreview('ready')
      return
    }
    reportHalftonePreview('computing')
    const settings = JSON.stringify(s.cfg)
    timer = setTimeout(
      () => {
        timer = undefined
        building++
        buildPlan(source, settings, heightCm).finally(() => building--).then(
          (built) => {
            if (wanted !== key) return
            reportLivePlan({ built, source, key, settings, heightCm, version: (livePlan.peek()?.version ?? 0) + 1 })
            reportHalftonePreview('ready')
          },
          (e: unknown) => {
            if (isSuperseded(e) || wanted !== key) return
            console.warn('Halftone: a prévia falhou', e)
            reportHalftonePreview('none')
          },
        )
      },
      atRest ? FIRST_DELAY_MS : LATER_DELAY_MS,
    )
  })
  return () => {
    stop()
    clearTimeout(timer)
    client?.dispose()
    client = null
    releasePage()
    sourceKeys = new WeakMap()
    last = null
    stageWindow = null
    reportLivePlan(null)
    reportHalftonePreview('none')
  }
}
