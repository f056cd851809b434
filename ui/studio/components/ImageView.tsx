// The image viewer of `imagem`, `fundo` and `recorte` (and the "Antes"/"Depois" comparison): the
// current image in a world of `widthCm` × printed height × 1.14 centimetres, drawn from cached
// bitmaps of the pyramid level that matches the screen.
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks'
import type { WorkImage } from '../document/artwork'
import { croppedNativeSize, frameKey, frameToPixels, normalizeFrame, type CropFrame } from '../document/crop_frame'
import { CropOverlay } from '../crop/CropOverlay'
import { paintCropShade } from '../crop/crop_shade'
import { state } from '../store'
import { levelBitmaps, levelFor, type LevelBitmap } from '../viewer/image_bitmaps'
import { reportZoomPercent, setVisibleViewer } from '../viewer/readout'
import { zoomPercent } from '../viewer/view_math'
import type { DrawInfo, ViewerApi, ViewerState } from '../viewer/view_math'
import { ZoomViewer } from '../viewer/ZoomViewer'

const WORLD_HEIGHT_ROOM = 1.14
const CHECKER_A = '#7d8590'
const CHECKER_B = '#9aa1ab'

let checkerTile: { ratio: number; tile: OffscreenCanvas } | null = null
/** The checkerboard of transparency, at a constant screen size. */
export function checker(ctx: CanvasRenderingContext2D, ratio: number): CanvasPattern {
  if (!checkerTile || checkerTile.ratio !== ratio) {
    const side = Math.round(16 * ratio)
    const tile = new OffscreenCanvas(side, side)
    const t = tile.getContext('2d')!
    t.fillStyle = CHECKER_A
    t.fillRect(0, 0, side, side)
    t.fillStyle = CHECKER_B
    const h = side / 2
    t.fillRect(0, 0, h, h)
    t.fillRect(h, h, h, h)
    checkerTile = { ratio, tile }
  }
  return ctx.createPattern(checkerTile.tile, 'repeat')!
}

/** Draws `levels` (the region `frame`) into the world rectangle x, y, w, h on a checkerboard. */
function drawRaster(ctx: CanvasRenderingContext2D, info: DrawInfo, levels: readonly LevelBitmap[], frame: CropFrame | null, x: number, y: number, w: number, h: number) {
  const m = ctx.getTransform()
  const right = x + w
  // The checkerboard keeps a constant screen size: paint it in device space.
  ctx.save()
  ctx.setTransform(1, 0, 0, 1, 0, 0)
  ctx.fillStyle = checker(ctx, info.ratio)
  ctx.fillRect(m.a * x + m.e, m.d * y + m.f, m.a * (right - x), m.d * h)
  ctx.restore()
  const devW = (w * m.a) / (frame ? frame.w : 1)
  const level = levelFor(levels, info.interacting ? devW * 0.75 : devW)
  const src = frame ? frameToPixels(frame, level.width, level.height) : { left: 0, top: 0, width: level.width, height: level.height }
  // Only the visible part is drawn: clip the destination to the visible rectangle and the split.
  const vx0 = Math.max(x, info.visible.x)
  const vx1 = Math.min(right, info.visible.x + info.visible.w)
  const vy0 = Math.max(y, info.visible.y)
  const vy1 = Math.min(y + h, info.visible.y + info.visible.h)
  if (vx1 <= vx0 || vy1 <= vy0) return
  const sx = src.left + ((vx0 - x) / w) * src.width
  const sy = src.top + ((vy0 - y) / h) * src.height
  const sw = ((vx1 - vx0) / w) * src.width
  const sh = ((vy1 - vy0) / h) * src.height
  ctx.imageSmoothingEnabled = true
  ctx.imageSmoothingQuality = info.interacting ? 'low' : 'high'
  ctx.drawImage(level.bitmap, sx, sy, sw, sh, vx0, vy0, vx1 - vx0, vy1 - vy0)
}

function useLevels(img: WorkImage): LevelBitmap[] | null {
  const [levels, setLevels] = useState<{ img: WorkImage; levels: LevelBitmap[] } | null>(null)
  useEffect(() => {
    let live = true
    void levelBitmaps(img).then((l) => live && setLevels({ img, levels: l }))
    return () => {
      live = false
    }
  }, [img])
  return levels && levels.img === img ? levels.levels : null
}

export function ImageView(props: { active: boolean; compare?: boolean }) {
  const s = state.value
  const img = s.image!
  // The image viewer shows the whole image with the crop marked on it; the comparison shows the region.
  const frame = props.compare ? s.cropInForce : null
  const editing = !props.compare && props.active ? s.cropDraft : null
  const marked = props.compare ? null : (editing ?? normalizeFrame(s.cropInForce))
  // The print is cfg.widthCm wide over the region in force: the whole picture is shown at the print's
  // scale (wider by the crop), so the scale bar and "Janela" measure the print.
  const inForce = normalizeFrame(s.cropInForce)
  const widthCm = frame || !inForce ? s.cfg.widthCm : s.cfg.widthCm / inForce.w
  const aspect = frame ? (frame.h / frame.w) * img.aspect : img.aspect
  const imageH = widthCm * aspect
  const world = useMemo(() => ({ w: widthCm, h: imageH * WORLD_HEIGHT_ROOM }), [widthCm, imageH])
  const levels = useLevels(img)
  const [split, setSplit] = useState(0.5)
  const top = (world.h - imageH) / 2
  const native = croppedNativeSize(frame, img.native)

  const draw = useCallback(
    (ctx: CanvasRenderingContext2D, info: DrawInfo) => {
      if (!levels) return
      if (!props.compare) {
        drawRaster(ctx, info, levels, frame, 0, top, widthCm, imageH)
        if (marked) paintCropShade(ctx, { x: 0, y: top, w: widthCm, h: imageH }, marked, !!editing, info.scale)
        return
      }
      // "Antes" is the working raster, "Depois" the current image; each is clipped to its side.
      for (const [x0, x1] of [[0, split * widthCm], [split * widthCm, widthCm]]) {
        ctx.save()
        ctx.beginPath()
        ctx.rect(x0, top, x1 - x0, imageH)
        ctx.clip()
        drawRaster(ctx, info, levels, frame, 0, top, widthCm, imageH)
        ctx.restore()
      }
    },
    [levels, frame, marked, editing, top, widthCm, imageH, props.compare, split],
  )
  const [viewer, setViewer] = useState<ViewerState | null>(null) // followed only while the crop editor is open
  const onViewChange = useCallback(
    (v: ViewerState) => {
      if (props.active) reportZoomPercent(zoomPercent(v.scale, widthCm, native.w))
      if (editing) setViewer(v)
    },
    [props.active, widthCm, native.w, !!editing],
  )
  useEffect(() => {
    if (!editing) setViewer(null) // the next editing session starts from the viewer's state of then
  }, [!!editing])
  const api = useRef<ViewerApi | null>(null)
  useEffect(() => {
    if (!props.active) return
    setVisibleViewer(api.current)
    const st = api.current?.getState()
    if (st) reportZoomPercent(zoomPercent(st.scale, widthCm, native.w))
    return () => {
      setVisibleViewer(null)
      reportZoomPercent(null)
    }
  }, [props.active])
  const contentKey = `${img.key}|${frameKey(frame)}|${levels ? 1 : 0}|${props.compare ? split : ''}|${marked ? [marked.x, marked.y, marked.w, marked.h].join() : ''}|${editing ? 1 : 0}`
  const overlayState = editing ? (viewer ?? api.current?.getState() ?? null) : null
  return (
    <>
      <ZoomViewer
        world={world}
        draw={draw}
        contentKey={contentKey}
        maxScale={(img.canvas.width / widthCm) * 8}
        looseBounds
        active={props.active}
        description={img.name}
        scaleBar
        minimap={{ cacheKey: `${img.key}|${frameKey(frame)}|${levels ? 1 : 0}` }}
        compare={props.compare ? { split, onSplit: setSplit, labels: ['Antes', 'Depois'] } : undefined}
        onViewChange={onViewChange}
        apiRef={(a) => (api.current = a)}
        resetKey={String(img.key)}
      />
      {editing && overlayState && <CropOverlay viewer={overlayState} image={{ x: 0, y: top, w: widthCm, h: imageH }} draft={editing} />}
    </>
  )
}
