// The zoom viewer's geometry: a world measured in physical units (centimetres of the printed artwork)
// shown through a viewport in CSS pixels. Pure functions on plain records, so the rules are tested
// without a browser; the component (ZoomViewer.tsx) only feeds events in and draws what comes out.

export type Size = Readonly<{ w: number; h: number }>
export type Point = Readonly<{ x: number; y: number }>
/** `zoom` 1 = fit; `cx`, `cy` the world point at the viewport's centre. */
export type View = Readonly<{ zoom: number; cx: number; cy: number }>
export type Rect = Readonly<{ x: number; y: number; w: number; h: number }>

/** Bands along the viewport's edges that overlays cover (the zoom toolbar and the scale bar), in CSS px. */
export type Insets = Readonly<{ top: number; right: number; bottom: number; left: number }>
export const NO_INSETS: Insets = { top: 0, right: 0, bottom: 0, left: 0 }

/** What every rule needs besides the view. `viewport` is in CSS pixels, `world` in world units; the
 *  free area is the viewport less `inset`: a fitted world lies inside it, centred. */
export type ViewFrame = Readonly<{ world: Size; viewport: Size; fit: number; maxZoom: number; loose: boolean; inset?: Insets }>

export const DEFAULT_PADDING = 14
export const WHEEL_K = 0.0018
export const KEY_ZOOM = 1.35
export const KEY_PAN = 0.12
export const DOUBLE_CLICK_ZOOM = 2.6
export const DOUBLE_CLICK_FIT_ABOVE = 2.4
export const INTERACTION_MS = 170
export const MAX_DEVICE_PIXELS = 16_000_000

/** The bottom band the viewer's own overlays cover: the zoom toolbar (10 px from the edge, 34 px high)
 *  and, when shown, the scale bar (10 px from the edge, 50 px high); heights fixed in styles.css. */
export function overlayInsets(scaleBar: boolean): Insets {
  return { ...NO_INSETS, bottom: scaleBar ? 60 : 44 }
}

/** Screen pixels per world unit at zoom 1: the world inside the free area with `padding` around it.
 *  The padded sides count as at least 1 px. */
export function fitScale(world: Size, viewport: Size, padding = DEFAULT_PADDING, inset = NO_INSETS): number {
  const vw = Math.max(1, viewport.w - inset.left - inset.right - 2 * padding)
  const vh = Math.max(1, viewport.h - inset.top - inset.bottom - 2 * padding)
  return Math.min(vw / world.w, vh / world.h)
}

export function maxZoomFor(fit: number, maxScale: number): number {
  return Math.max(4, maxScale / fit)
}

export function makeFrame(world: Size, viewport: Size, maxScale: number, loose = false, padding = DEFAULT_PADDING, inset = NO_INSETS): ViewFrame {
  const fit = fitScale(world, viewport, padding, inset)
  return { world, viewport, fit, maxZoom: maxZoomFor(fit, maxScale), loose, inset }
}

export const screenScale = (v: View, f: ViewFrame) => f.fit * v.zoom

/** The view centre that puts the world's middle at the free area's middle, at a screen scale. */
function freeCentre(f: ViewFrame, scale: number): Point {
  const i = f.inset ?? NO_INSETS
  return { x: f.world.w / 2 - (i.left - i.right) / 2 / scale, y: f.world.h / 2 - (i.top - i.bottom) / 2 / scale }
}

export function fittedView(f: ViewFrame): View {
  const c = freeCentre(f, f.fit)
  return { zoom: 1, cx: c.x, cy: c.y }
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

/** One axis: a world side that fits in the free side sits centred in it (at `centred`); a larger one
 *  covers the free side, its edges at most as far in as the bands `lo` and `hi`. */
function clampAxis(c: number, worldSide: number, viewportSide: number, scale: number, lo: number, hi: number, centred: number): number {
  if (worldSide * scale <= viewportSide - lo - hi) return centred
  return clamp(c, (viewportSide / 2 - lo) / scale, worldSide - (viewportSide / 2 - hi) / scale)
}

/** The rule applied after every change; returns the same object when nothing moves. */
export function clampView(v: View, f: ViewFrame): View {
  const zoom = clamp(Number.isFinite(v.zoom) ? v.zoom : 1, 1, f.maxZoom)
  let cx: number
  let cy: number
  const s = f.fit * zoom
  const mid = freeCentre(f, s)
  if (f.loose) {
    const centred = zoom <= 1.0001
    cx = centred ? mid.x : clamp(v.cx, 0, f.world.w)
    cy = centred ? mid.y : clamp(v.cy, 0, f.world.h)
  } else {
    const i = f.inset ?? NO_INSETS
    cx = clampAxis(v.cx, f.world.w, f.viewport.w, s, i.left, i.right, mid.x)
    cy = clampAxis(v.cy, f.world.h, f.viewport.h, s, i.top, i.bottom, mid.y)
  }
  return zoom === v.zoom && cx === v.cx && cy === v.cy ? v : { zoom, cx, cy }
}

export function screenToWorld(v: View, f: ViewFrame, p: Point): Point {
  const s = screenScale(v, f)
  return { x: v.cx + (p.x - f.viewport.w / 2) / s, y: v.cy + (p.y - f.viewport.h / 2) / s }
}

export function worldToScreen(v: View, f: ViewFrame, p: Point): Point {
  const s = screenScale(v, f)
  return { x: (p.x - v.cx) * s + f.viewport.w / 2, y: (p.y - v.cy) * s + f.viewport.h / 2 }
}

/** Zoom about a screen point: the world point under `p` stays under it (before clamping the centre). */
export function zoomAbout(v: View, f: ViewFrame, zoom: number, p: Point): View {
  const z = clamp(zoom, 1, f.maxZoom)
  const anchor = screenToWorld(v, f, p)
  const s = f.fit * z
  const next = { zoom: z, cx: anchor.x - (p.x - f.viewport.w / 2) / s, cy: anchor.y - (p.y - f.viewport.h / 2) / s }
  return clampView(next, f)
}

export const viewportCentre = (f: ViewFrame): Point => ({ x: f.viewport.w / 2, y: f.viewport.h / 2 })

/** Zoom to a value; with a world point, that point becomes the centre. */
export function zoomTo(v: View, f: ViewFrame, zoom: number, at?: Point): View {
  if (at) return clampView({ zoom, cx: at.x, cy: at.y }, f)
  return zoomAbout(v, f, zoom, viewportCentre(f))
}

/** Pans by a screen displacement (the content follows the pointer). */
export function panBy(v: View, f: ViewFrame, dx: number, dy: number): View {
  const s = screenScale(v, f)
  return clampView({ ...v, cx: v.cx - dx / s, cy: v.cy - dy / s }, f)
}

/** WheelEvent.deltaMode: 0 pixels, 1 lines, 2 pages (treated as lines). */
export function wheelFactor(deltaY: number, deltaMode: number, ctrl: boolean): number {
  const dy = deltaMode === 0 ? deltaY : deltaY * 16
  return Math.exp(-dy * WHEEL_K * (ctrl ? 5 : 1))
}

/** Double click: back to fit above 2.4, else × 2.6 about the clicked point. */
export function doubleClickView(v: View, f: ViewFrame, p: Point): View {
  if (v.zoom > DOUBLE_CLICK_FIT_ABOVE) return fittedView(f)
  return zoomAbout(v, f, v.zoom * DOUBLE_CLICK_ZOOM, p)
}

/** The view after a key press in a focused viewer, or null when the key is not the viewer's. */
export function keyView(v: View, f: ViewFrame, key: string): View | null {
  const c = viewportCentre(f)
  switch (key) {
    case '+':
    case '=':
      return zoomAbout(v, f, v.zoom * KEY_ZOOM, c)
    case '-':
    case '−':
    case '_':
      return zoomAbout(v, f, v.zoom / KEY_ZOOM, c)
    case '0':
      return fittedView(f)
    case 'ArrowLeft':
      return panBy(v, f, f.viewport.w * KEY_PAN, 0)
    case 'ArrowRight':
      return panBy(v, f, -f.viewport.w * KEY_PAN, 0)
    case 'ArrowUp':
      return panBy(v, f, 0, f.viewport.h * KEY_PAN)
    case 'ArrowDown':
      return panBy(v, f, 0, -f.viewport.h * KEY_PAN)
    default:
      return null
  }
}

/** After a viewport resize: a zoomed view keeps its screen scale, a fitted one stays fitted. */
export function resizedView(v: View, before: ViewFrame, after: ViewFrame): View {
  if (v.zoom <= 1.0001) return clampView({ ...v, zoom: 1 }, after)
  return clampView({ ...v, zoom: (v.zoom * before.fit) / after.fit }, after)
}

/** Two pointers: zoom by the ratio of their distances about the midpoint; the midpoint's move pans. */
export function pinchView(v: View, f: ViewFrame, from: readonly [Point, Point], to: readonly [Point, Point]): View {
  const dist = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y)
  const mid = (a: Point, b: Point) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 })
  const d0 = dist(from[0], from[1])
  const ratio = d0 > 0 ? dist(to[0], to[1]) / d0 : 1
  const m0 = mid(from[0], from[1])
  const m1 = mid(to[0], to[1])
  const zoomed = zoomAbout(v, f, v.zoom * ratio, m0)
  return panBy(zoomed, f, m1.x - m0.x, m1.y - m0.y)
}

export function visibleRect(v: View, f: ViewFrame): Rect {
  const s = screenScale(v, f)
  const w = f.viewport.w / s
  const h = f.viewport.h / s
  return { x: v.cx - w / 2, y: v.cy - h / 2, w, h }
}

/** min(2, device ratio), lowered by 0.5 while above 1 as long as the canvas exceeds the budget. */
export function canvasPixelRatio(deviceRatio: number, viewport: Size): number {
  let r = Math.min(2, deviceRatio > 0 ? deviceRatio : 1)
  while (r > 1 && viewport.w * r * viewport.h * r > MAX_DEVICE_PIXELS) r = Math.max(1, r - 0.5)
  return r
}

/** Canvas transform (device pixels) for drawing in world units: [scale, offsetX, offsetY]. */
export function drawTransform(v: View, f: ViewFrame, ratio: number): { scale: number; dx: number; dy: number } {
  const s = screenScale(v, f)
  return { scale: ratio * s, dx: ratio * (f.viewport.w / 2 - v.cx * s), dy: ratio * (f.viewport.h / 2 - v.cy * s) }
}

/** 1:1 at a DPI: one pixel of the file at that DPI covers one device pixel (world in cm). */
export function printSizeZoom(dpi: number, ratio: number, fit: number): number {
  return dpi / 2.54 / ratio / fit
}

/** Percentage of the artwork's own pixels: 100% = one pixel of the art per screen pixel. */
export function zoomPercent(scale: number, worldWidth: number, nativeWidthPx: number): number {
  return Math.round(((scale * worldWidth) / nativeWidthPx) * 100)
}

// The viewer's records, shared by the viewer and the overlays it places.

export type DrawInfo = Readonly<{
  view: View
  scale: number // screen pixels per world unit
  ratio: number // device pixels per screen pixel
  viewport: Size
  fit: number
  interacting: boolean
  visible: Rect // world units
}>

export type ViewerState = Readonly<{ view: View; scale: number; viewport: Size; fit: number; maxZoom: number; ratio: number }>

/** A pointer tool (brush, crop handles) receiving world coordinates. */
export type PointerTool = Readonly<{
  cursor: string
  down: (p: Point, e: PointerEvent) => void
  move: (p: Point, e: PointerEvent) => void
  up: (p: Point, e: PointerEvent) => void
  hover?: (p: Point | null) => void
}>

export type ViewerApi = Readonly<{
  getState: () => ViewerState
  redraw: () => void
  fit: () => void
  zoomBy: (factor: number) => void
  zoomTo: (zoom: number, at?: Point) => void
  centreOn: (p: Point) => void
}>
