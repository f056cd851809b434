// The halftone tool's stage: the live preview on the chosen background, in the views "Resultado",
// "Pontos reais" (print scale) and "Comparação" (the original beside the result or the plan's mask,
// with the eyedropper). Closer views show the plan painted for the art's part of the canvas at screen
// resolution (a new plan arrives painted for the window last shown); dense or moving screens draw
// the plan's preview raster (a new plan arrives as one when its dots are too fine for the window,
// else it is asked when first needed). Until the picture wanted is there, the last one stands in,
// drawn where it belongs.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks'
import { printedHeightCm } from '../document/artwork'
import { currentImage } from '../crop/current_image'
import { writeExport } from '../export/export_writer'
import { state } from '../store'
import { livePlan, type LivePlan } from '../workspace/halftone_preview'
import { dtfTestFile, followStageWindow, previewWorker, watchHalftonePreview } from '../workspace/halftone_live'
import { pageMask, pageWindow } from '../../halftone/preview_client'
import { cellOf, exactOnScreen, previewWindow } from '../../halftone/preview_engine'
import { toneOf } from '../../halftone/tone'
import type { PaintWindow, PlanRaster } from '../../workers/halftone_protocol'
import {
  artWindow,
  BACKGROUND_NOTES,
  BACKGROUNDS,
  backgroundFill,
  COMPARE_SIDES,
  compareSide,
  drawsRaster,
  DTF_TEST_LABEL,
  DTF_TEST_NAME,
  DTF_TEST_TIP,
  HALFTONE_MAX_SCALE,
  HALFTONE_VIEWS,
  halftoneView,
  layersOf,
  pointsLabel,
  previewBackground,
  silhouette,
  type BackgroundId,
  type CompareSide,
} from './halftone_backgrounds'
import {
  colourAt,
  EYEDROPPER_BANNER,
  EYEDROPPER_LABEL,
  halftoneEyedropper,
  pickHalftoneColour,
  startHalftoneEyedropper,
  stopHalftoneEyedropper,
} from './halftone_eyedropper'
import type { StageViewProps } from './stage_views'
import { printSizeZoom, type DrawInfo, type Point, type ViewerApi, type ViewerState } from './view_math'
import { ZoomViewer } from './ZoomViewer'
import { reportZoomPercent, setVisibleViewer } from './readout'
import './halftone_view.css'

const WORLD_HEIGHT_ROOM = 1.14
/** Performance mark made when a new plan is first drawn (its version, build timings and the size it
 *  was painted at in `detail`): the moment new dots reach the screen. */
export const DOTS_DRAWN_MARK = 'kp-halftone-pontos'

type Picture = OffscreenCanvas

function pictureOf(r: { width: number; height: number; data: ArrayBuffer | Uint8ClampedArray }): Picture {
  const c = new OffscreenCanvas(r.width, r.height)
  const bytes = r.data instanceof ArrayBuffer ? new Uint8ClampedArray(r.data) : new Uint8ClampedArray(r.data.buffer as ArrayBuffer, r.data.byteOffset, r.data.byteLength)
  c.getContext('2d')!.putImageData(new ImageData(bytes, r.width, r.height), 0, 0)
  return c
}

/** A plan painted for a window: the plan's version, the window, its key, its pixels, its picture and
 *  silhouette, and its tone (made when first drawn with cells too small for the screen). */
type Painted = {
  version: number
  window: PaintWindow
  key: string
  raster: PlanRaster
  picture: Picture
  silhouette: Picture | null
  tone: { picture: Picture; silhouette: Picture | null } | null
}

const windowKey = (version: number, w: PaintWindow) => `${version}|${w.scale}|${w.offsetX}|${w.offsetY}|${w.width}|${w.height}`
const painted = (version: number, window: PaintWindow, r: PlanRaster): Painted => ({
  version,
  window,
  key: windowKey(version, window),
  raster: r,
  picture: pictureOf(r),
  silhouette: null,
  tone: null,
})
const wholeWindow = (plan: LivePlan) => previewWindow(plan.built.data.plan.widthCm, plan.built.data.plan.heightCm, plan.built.data.scale)

function paintWindow(plan: LivePlan, w: PaintWindow): Promise<PlanRaster> {
  const client = previewWorker()
  if (plan.built.place === 'worker' && client) return client.paint(plan.built.data.pid, w)
  return pageWindow(plan.built.data.pid, w)
}

/** The plan's mask in its diagnostic colours, from where the plan lives. */
function maskOf(plan: LivePlan): Promise<PlanRaster> {
  const client = previewWorker()
  if (plan.built.place === 'worker' && client) return client.mask(plan.built.data.pid)
  return pageMask(plan.built.data.pid)
}

/** Fills the art rectangle with the background, in device space (the checker keeps its screen size). */
function fillBackground(ctx: CanvasRenderingContext2D, id: BackgroundId, shirt: string, x: number, y: number, w: number, h: number) {
  const m = ctx.getTransform()
  ctx.save()
  ctx.setTransform(1, 0, 0, 1, 0, 0)
  ctx.fillStyle = backgroundFill(ctx, id, shirt)
  ctx.fillRect(m.a * x + m.e, m.d * y + m.f, m.a * w, m.d * h)
  ctx.restore()
}

const toneLayer = (p: Painted, cellPx: number) => ({
  picture: pictureOf(toneOf(p.raster, cellPx)),
  silhouette: null,
})

export function HalftoneView(props: StageViewProps) {
  useEffect(() => watchHalftonePreview(), [])
  const s = state.value
  const img = s.image!
  const live = livePlan.value
  const view = halftoneView.value
  const bg = previewBackground.value
  const original = currentImage.value
  const widthCm = s.cfg.widthCm
  const heightCm = printedHeightCm(widthCm, img, s.cropInForce)
  const world = useMemo(() => ({ w: widthCm, h: heightCm * WORLD_HEIGHT_ROOM }), [widthCm, heightCm])
  const top = (world.h - heightCm) / 2
  const layers = layersOf(bg)
  const [split, setSplit] = useState(0.5)
  const picking = halftoneEyedropper.value
  const masked = live !== null && live.built.data.plan.kind !== 'dots'
  const showsMask = view === 'comparacao' && compareSide.value === 'mascara' && masked
  const [mask, setMask] = useState<{ version: number; picture: Picture } | null>(null)
  // The last mask stays on screen until the new plan's arrives, as the preview raster does.
  const maskNow = showsMask && mask ? mask.picture : null
  useEffect(() => stopHalftoneEyedropper, [])
  useEffect(() => {
    if (!showsMask || !live || mask?.version === live.version) return
    let gone = false
    maskOf(live).then(
      (r) => !gone && setMask({ version: live.version, picture: pictureOf(r) }),
      (e: unknown) => !gone && console.warn('Halftone: a máscara falhou', e),
    )
    return () => void (gone = true)
  }, [showsMask, live])

  const originalPicture = useMemo(() => (view === 'comparacao' && original ? pictureOf(original.raster) : null), [original, view])

  const drawnVersion = useRef(0)
  const exact = useRef<Painted | null>(null) // the last window painted at screen resolution
  const raster = useRef<Painted | null>(null) // the last preview raster
  const asking = useRef<string | null>(null)
  const rasterAsked = useRef(0)
  const api = useRef<ViewerApi | null>(null)

  // A new plan arrives painted for the window the stage showed (or as its whole preview raster).
  useMemo(() => {
    if (!live) return
    const d = live.built.data
    const p = painted(live.version, d.window, d.raster)
    if (p.key === windowKey(live.version, wholeWindow(live))) raster.current = p
    else exact.current = p
  }, [live])

  const askExact = (plan: LivePlan, w: PaintWindow, key: string) => {
    if (asking.current === key) return
    asking.current = key
    paintWindow(plan, w).then(
      (r) => {
        if (asking.current !== key) return
        asking.current = null
        exact.current = painted(plan.version, w, r)
        api.current?.redraw()
      },
      () => {
        if (asking.current === key) asking.current = null // a newer plan replaced it: what is drawn stands
      },
    )
  }

  const askRaster = (plan: LivePlan) => {
    if (rasterAsked.current === plan.version || raster.current?.version === plan.version) return
    rasterAsked.current = plan.version
    const w = wholeWindow(plan)
    paintWindow(plan, w).then(
      (r) => {
        if (raster.current && raster.current.version > plan.version) return
        raster.current = painted(plan.version, w, r)
        api.current?.redraw()
      },
      () => {}, // a newer plan replaced it
    )
  }

  /** Draws `p` where its window lies on the stage (smoothed when its scale is not the view's); as its
   *  tone when the plan has dots in cells of `cellCm` too small for the view's `scale`. */
  const drawPainted = (ctx: CanvasRenderingContext2D, p: Painted, dotCount: number, cellCm: number, scale: number) => {
    const w = p.window
    ctx.imageSmoothingEnabled = true
    ctx.imageSmoothingQuality = 'high'
    const at = [w.offsetX, top + w.offsetY, w.width / w.scale, w.height / w.scale] as const
    const shown = dotCount > 0 && !exactOnScreen(dotCount, cellCm, scale) ? (p.tone ??= toneLayer(p, cellCm * w.scale)) : p
    if (layers.silhouette) ctx.drawImage((shown.silhouette ??= silhouette(shown.picture)), ...at)
    if (layers.plan) ctx.drawImage(shown.picture, ...at)
  }

  /** Draws the plan; true when what was drawn shows `plan` itself (not an older one standing in). */
  const drawPlan = (ctx: CanvasRenderingContext2D, info: DrawInfo, plan: LivePlan): boolean => {
    const m = ctx.getTransform()
    const w = artWindow(m, widthCm, heightCm, top, ctx.canvas.width, ctx.canvas.height)
    followStageWindow(w)
    if (!w) return true
    const d = plan.built.data
    const v = info.visible
    const visibleArt = Math.max(0, Math.min(v.x + v.w, widthCm) - Math.max(v.x, 0)) * Math.max(0, Math.min(v.y + v.h, top + heightCm) - Math.max(v.y, top))
    const wantsRaster = drawsRaster(d.plan.dotCount, d.plan.cellCm, info.scale, info.interacting, visibleArt)
    const e = exact.current
    if (!wantsRaster) {
      const key = windowKey(plan.version, w)
      if (e?.key === key) {
        // The canvas's own pixels: drawn unscaled at the window's corner.
        ctx.save()
        ctx.setTransform(1, 0, 0, 1, 0, 0)
        const x = Math.round(w.offsetX * m.a + m.e), y = Math.round((w.offsetY + top) * m.a + m.f)
        if (layers.silhouette) ctx.drawImage((e.silhouette ??= silhouette(e.picture)), x, y)
        if (layers.plan) ctx.drawImage(e.picture, x, y)
        ctx.restore()
        return true
      }
      if (!info.interacting) askExact(plan, w, key)
    }
    if (wantsRaster || info.interacting) askRaster(plan)
    const r = raster.current
    const shown = wantsRaster ? [r] : [r, e]
    const standIn = shown.find((p) => p?.version === plan.version) ?? r ?? e
    if (standIn) drawPainted(ctx, standIn, d.plan.dotCount, cellOf(d.plan.cellCm, plan.settings), info.scale)
    return standIn?.version === plan.version
  }

  const draw = useCallback(
    (ctx: CanvasRenderingContext2D, info: DrawInfo) => {
      const resultFrom = view === 'comparacao' ? split * widthCm : 0
      if (originalPicture && resultFrom > 0) {
        ctx.save()
        ctx.beginPath()
        ctx.rect(0, top, resultFrom, heightCm)
        ctx.clip()
        fillBackground(ctx, 'checker', s.cfg.shirtColor, 0, top, resultFrom, heightCm)
        ctx.imageSmoothingEnabled = true
        ctx.imageSmoothingQuality = 'high'
        ctx.drawImage(originalPicture, 0, top, widthCm, heightCm)
        ctx.restore()
      }
      ctx.save()
      ctx.beginPath()
      ctx.rect(resultFrom, top, widthCm - resultFrom, heightCm)
      ctx.clip()
      fillBackground(ctx, bg, s.cfg.shirtColor, resultFrom, top, widthCm - resultFrom, heightCm)
      if (showsMask) {
        // The mask's own pixels, unsmoothed: each analysis pixel shows its class.
        ctx.imageSmoothingEnabled = false
        if (maskNow) ctx.drawImage(maskNow, 0, top, widthCm, heightCm)
      }
      const shown = live && !showsMask ? drawPlan(ctx, info, live) : true
      ctx.restore()
      if (live && shown && live.version !== drawnVersion.current) {
        drawnVersion.current = live.version
        const { width, height } = live.built.data.window
        performance.mark(DOTS_DRAWN_MARK, { detail: { version: live.version, ...live.built.timing, painted: `${width} × ${height}` } })
      }
    },
    [live, originalPicture, view, bg, split, widthCm, heightCm, top, s.cfg.shirtColor, showsMask, maskNow],
  )

  useEffect(() => {
    if (!props.active) return
    setVisibleViewer(api.current)
    return () => {
      setVisibleViewer(null)
      reportZoomPercent(null)
    }
  }, [props.active])

  const dpi = s.cfg.dpi
  // "1:1" in the result opens the real dots about the centre it was showing; otherwise they open centred.
  const printCentre = useRef<Point | null>(null)
  const initialView = useMemo(
    () =>
      view === 'pontos'
        ? (fit: number, _: unknown, ratio: number, w: { w: number; h: number }) => {
            const c = printCentre.current ?? { x: w.w / 2, y: w.h / 2 }
            printCentre.current = null
            return { zoom: printSizeZoom(dpi, ratio, fit), cx: c.x, cy: c.y }
          }
        : undefined,
    [view, dpi],
  )
  const toolbarButtons = (api: ViewerApi, st: ViewerState) => {
    const centre = { x: st.view.cx, y: st.view.cy }
    if (view === 'resultado')
      return (
        <button onClick={() => ((printCentre.current = centre), (halftoneView.value = 'pontos'))}>1:1</button>
      )
    if (view === 'pontos') return <button onClick={() => api.zoomTo(printSizeZoom(dpi, st.ratio, st.fit), centre)}>{`1:1 · ${dpi} DPI`}</button>
    return (
      <button aria-pressed={picking} title={EYEDROPPER_BANNER} onClick={() => (picking ? stopHalftoneEyedropper() : startHalftoneEyedropper())}>
        {EYEDROPPER_LABEL}
      </button>
    )
  }
  const note = BACKGROUND_NOTES[bg]
  return (
    <div class="halftone-stage">
      <div class="halftone-bar" role="toolbar" aria-label="Visualizar">
        <span class="halftone-bar-label">Visualizar</span>
        {HALFTONE_VIEWS.map(([id, label]) => (
          <button key={id} aria-pressed={view === id} onClick={() => (halftoneView.value = id)}>
            {label}
          </button>
        ))}
        <label class="halftone-bar-label">
          Fundo da visualização
          <select value={bg} onChange={(e) => (previewBackground.value = (e.currentTarget as HTMLSelectElement).value as BackgroundId)}>
            {BACKGROUNDS.map(([id, label]) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
        </label>
        {view === 'comparacao' && masked && (
          <label class="halftone-bar-label">
            À direita
            <select value={compareSide.value} onChange={(e) => (compareSide.value = (e.currentTarget as HTMLSelectElement).value as CompareSide)}>
              {COMPARE_SIDES.map(([id, label]) => (
                <option key={id} value={id}>
                  {label}
                </option>
              ))}
            </select>
          </label>
        )}
        {view === 'pontos' && <span class="halftone-bar-note">{pointsLabel(dpi)}</span>}
        {note && (
          <>
            <span class="halftone-bar-note">{note}</span>
            <button title={DTF_TEST_TIP} onClick={() => void dtfTestFile().then((bytes) => writeExport({ bytes, type: 'image/png', name: DTF_TEST_NAME }))}>
              {DTF_TEST_LABEL}
            </button>
          </>
        )}
      </div>
      <div class="halftone-viewer">
        <ZoomViewer
          world={world}
          draw={draw}
          contentKey={`${live?.version ?? 0}|${view}|${bg}|${split}|${showsMask ? (mask?.version ?? 0) : ''}`}
          maxScale={HALFTONE_MAX_SCALE}
          looseBounds
          active={props.active}
          description={`${img.name}: halftone`}
          scaleBar
          compare={view === 'comparacao' ? { split, onSplit: setSplit, labels: ['Original', showsMask ? 'Máscara' : 'Resultado'] } : undefined}
          toolbarExtras={toolbarButtons}
          eyedropper={
            picking
              ? {
                  sample: (p) => (original ? colourAt(original.raster, widthCm, heightCm, p.x, p.y - top) : null),
                  onPick: (_, colour) => pickHalftoneColour(colour),
                  onCancel: stopHalftoneEyedropper,
                  banner: EYEDROPPER_BANNER,
                }
              : undefined
          }
          initialView={initialView}
          resetKey={`${img.key}|${view}`}
          apiRef={(a) => (api.current = a)}
        />
      </div>
    </div>
  )
}
