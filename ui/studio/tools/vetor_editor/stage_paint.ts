// Drawing the vector editor's stage on a 2D canvas: objects with their fills, strokes, opacities and
// transforms (one Path2D per object record, made once), picking through the same paths, and a cached
// bitmap of the document so panning, zooming and dragging one path redraw one bitmap and one path
// instead of every object.
import { documentObjects, type VectorDocument, type VectorObject } from '../../../vector/document'
import { invert, parseTransform, type Matrix } from '../../../vector/editor_transform'
import type { Viewport } from '../../../vector/editor_view'

const paths = new WeakMap<VectorObject, Path2D>()

export function pathOf(o: VectorObject): Path2D {
  let p = paths.get(o)
  if (!p) {
    p = new Path2D(o.d)
    paths.set(o, p)
  }
  return p
}

/** The object's transform, or null when it cannot be drawn or picked (unreadable or singular). */
export function drawableTransform(o: VectorObject): Matrix | null {
  const m = parseTransform(o.transform)
  return m && invert(m) ? m : null
}

/** Sets the context to draw document units on a stage of `dpr` device pixels per CSS pixel. */
export function setView(ctx: CanvasRenderingContext2D, v: Viewport, dpr: number, m?: Matrix): void {
  ctx.setTransform(dpr * v.s, 0, 0, dpr * v.s, dpr * v.tx, dpr * v.ty)
  if (m) ctx.transform(m[0], m[1], m[2], m[3], m[4], m[5])
}

export function drawObject(ctx: CanvasRenderingContext2D, o: VectorObject, v: Viewport, dpr: number, path = pathOf(o)): void {
  const m = drawableTransform(o)
  if (!m) return
  setView(ctx, v, dpr, m)
  const opacity = o.opacity ?? 1
  if (o.fill !== 'none') {
    ctx.globalAlpha = opacity * (o.fillOpacity ?? 1)
    ctx.fillStyle = o.fill
    ctx.fill(path, o.fillRule ?? 'nonzero')
  }
  if (o.stroke && o.stroke !== 'none') {
    ctx.globalAlpha = opacity * (o.strokeOpacity ?? 1)
    ctx.strokeStyle = o.stroke
    ctx.lineWidth = o.strokeWidth ?? 1
    ctx.lineJoin = (o.strokeLinejoin as CanvasLineJoin | undefined) ?? 'miter'
    ctx.lineCap = (o.strokeLinecap as CanvasLineCap | undefined) ?? 'butt'
    ctx.stroke(path)
  }
  ctx.globalAlpha = 1
}

/** The topmost visible object under the stage point (x, y), or null. */
export function pickObject(ctx: CanvasRenderingContext2D, doc: VectorDocument, v: Viewport, dpr: number, x: number, y: number): VectorObject | null {
  const objects = [...documentObjects(doc)]
  for (let i = objects.length - 1; i >= 0; i--) {
    const o = objects[i]
    const m = o.hidden ? null : drawableTransform(o)
    if (!m) continue
    setView(ctx, v, dpr, m)
    const path = pathOf(o)
    if (o.fill !== 'none' && ctx.isPointInPath(path, x * dpr, y * dpr, o.fillRule ?? 'nonzero')) return o
    if (o.stroke && o.stroke !== 'none') {
      ctx.lineWidth = Math.max(o.strokeWidth ?? 1, 6 / v.s)
      if (ctx.isPointInStroke(path, x * dpr, y * dpr)) return o
    }
  }
  return null
}

type Cached = { canvas: HTMLCanvasElement; doc: VectorDocument; left: string | null; v: Viewport; width: number; height: number; dpr: number }

/** The document drawn once into a bitmap and reused: exact when the view is the one it was drawn
 *  at, scaled and shifted while the view moves (`moving`), redrawn when it settles. */
export class DocumentBitmap {
  private cached: Cached | null = null

  /** Draws the document without the object `left` (drawn live on top while it is being edited).
   *  Returns whether the bitmap is stale (drawn at another view), so the caller redraws later. */
  draw(ctx: CanvasRenderingContext2D, doc: VectorDocument, left: string | null, v: Viewport, width: number, height: number, dpr: number, moving: boolean): boolean {
    let c = this.cached
    const fits = c && c.doc === doc && c.left === left && c.width === width && c.height === height && c.dpr === dpr
    const sameView = fits && c!.v.s === v.s && c!.v.tx === v.tx && c!.v.ty === v.ty
    if (!fits || (!sameView && !moving)) c = this.render(doc, left, v, width, height, dpr)
    const k = v.s / c!.v.s
    ctx.setTransform(dpr * k, 0, 0, dpr * k, dpr * (v.tx - k * c!.v.tx), dpr * (v.ty - k * c!.v.ty))
    ctx.drawImage(c!.canvas, 0, 0, c!.canvas.width / dpr, c!.canvas.height / dpr)
    return c !== null && (c.v.s !== v.s || c.v.tx !== v.tx || c.v.ty !== v.ty)
  }

  private render(doc: VectorDocument, left: string | null, v: Viewport, width: number, height: number, dpr: number): Cached {
    const canvas = this.cached?.canvas ?? document.createElement('canvas')
    canvas.width = Math.max(1, Math.round(width * dpr))
    canvas.height = Math.max(1, Math.round(height * dpr))
    const ctx = canvas.getContext('2d')!
    ctx.setTransform(1, 0, 0, 1, 0, 0)
    ctx.clearRect(0, 0, canvas.width, canvas.height)
    for (const o of documentObjects(doc)) if (!o.hidden && o.id !== left) drawObject(ctx, o, v, dpr)
    this.cached = { canvas, doc, left, v, width, height, dpr }
    return this.cached
  }
}
