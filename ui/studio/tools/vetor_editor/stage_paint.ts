// Drawing the vector editor's stage on a 2D canvas: objects with their fills, strokes, opacities and
// transforms (one Path2D per object record, made once), picking through the same paths, and a cached
// bitmap of the document so panning, zooming and dragging one path redraw one bitmap and one path
// instead of every object.
import { documentObjects, type VectorDocument, type VectorObject } from '../../../vector/document'
import { objectById } from '../../../vector/editor_state'
import { invert, parseTransform, type Matrix } from '../../../vector/editor_transform'
import { toDocument, type Viewport } from '../../../vector/editor_view'
import { boxMayHold } from '../../../vector/path_bounds'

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

/** The topmost visible object under the stage point (x, y), or null. Only objects whose box holds
 *  the point are tested against their paths. */
export function pickObject(ctx: CanvasRenderingContext2D, doc: VectorDocument, v: Viewport, dpr: number, x: number, y: number): VectorObject | null {
  const objects = [...documentObjects(doc)]
  const [dx, dy] = toDocument(v, x, y)
  for (let i = objects.length - 1; i >= 0; i--) {
    const o = objects[i]
    const m = o.hidden ? null : drawableTransform(o)
    const stroked = !!o.stroke && o.stroke !== 'none'
    const width = stroked ? Math.max(o.strokeWidth ?? 1, 6 / v.s) : 0
    if (!m || !boxMayHold(o, m, width, dx, dy)) continue
    setView(ctx, v, dpr, m)
    const path = pathOf(o)
    if (o.fill !== 'none' && ctx.isPointInPath(path, x * dpr, y * dpr, o.fillRule ?? 'nonzero')) return o
    if (stroked) {
      ctx.lineWidth = width
      if (ctx.isPointInStroke(path, x * dpr, y * dpr)) return o
    }
  }
  return null
}

type Drawn = { canvas: HTMLCanvasElement; doc: VectorDocument; left: string | null; v: Viewport; width: number; height: number; dpr: number }
type Job = Drawn & { objects: Iterator<VectorObject> }

/** Milliseconds of drawing per frame while a settled view is redrawn in the background. */
const SLICE_MS = 6

/** The document drawn into a bitmap and reused. While the view moves (`moving`) the last bitmap is
 *  scaled and shifted; once it settles the document is redrawn at the new view into a second bitmap a
 *  few milliseconds per frame, and shown when complete, so no frame waits for tens of thousands of
 *  paths. The same holds for the first bitmap (the stage shows the art board until it is complete),
 *  a resized stage, a change of the object left out (a node drag starts or ends) and an edit that
 *  changed only the object the bitmap leaves out: meanwhile the last bitmap stands in, with that
 *  object drawn on top of it. Any other edit is drawn at once. */
export class DocumentBitmap {
  private shown: Drawn | null = null
  private job: Job | null = null
  private spare: HTMLCanvasElement | null = null
  private standsIn: { from: VectorDocument; to: VectorDocument; left: string | null; ok: boolean } | null = null

  /** Draws the document without the object `left` (drawn live on top while it is being edited).
   *  Returns whether another frame is needed to finish the bitmap of this view. */
  draw(ctx: CanvasRenderingContext2D, doc: VectorDocument, left: string | null, v: Viewport, width: number, height: number, dpr: number, moving: boolean): boolean {
    const same = (d: Drawn | null, withView: boolean) =>
      !!d && d.doc === doc && d.left === left && d.width === width && d.height === height && d.dpr === dpr &&
      (!withView || (d.v.s === v.s && d.v.tx === v.tx && d.v.ty === v.ty))
    const shown = this.shown
    if (shown && (shown.dpr !== dpr || !this.canStandIn(shown, doc))) {
      this.job = null
      this.shown = this.finish(this.start(doc, left, v, width, height, dpr), Infinity)!
    } else if (!same(shown, true) && !(moving && same(shown, false))) {
      if (!same(this.job, true)) this.job = this.start(doc, left, v, width, height, dpr)
      const done = this.finish(this.job!, SLICE_MS)
      if (done) {
        if (shown) this.spare = shown.canvas
        this.shown = done
        this.job = null
      }
    }
    const c = this.shown
    if (!c) return true
    const k = v.s / c.v.s
    ctx.setTransform(dpr * k, 0, 0, dpr * k, dpr * (v.tx - k * c.v.tx), dpr * (v.ty - k * c.v.ty))
    ctx.drawImage(c.canvas, 0, 0, c.canvas.width / dpr, c.canvas.height / dpr)
    if (c.left !== null && c.left !== left) {
      const o = objectById(doc, c.left)
      if (o && !o.hidden) drawObject(ctx, o, v, dpr)
    }
    return !same(this.shown, true)
  }

  /** Whether the bitmap `d` may be shown for `doc`: the same document, or one whose objects are the
   *  same records but for the one `d` leaves out (checked once per pair of documents). */
  private canStandIn(d: Drawn, doc: VectorDocument): boolean {
    if (d.doc === doc) return true
    if (d.left === null) return false
    const c = this.standsIn
    if (c && c.from === d.doc && c.to === doc && c.left === d.left) return c.ok
    const a = documentObjects(d.doc)[Symbol.iterator](), b = documentObjects(doc)[Symbol.iterator]()
    let ok = true
    for (;;) {
      const x = a.next(), y = b.next()
      if (x.done || y.done) {
        ok = !!x.done && !!y.done
        break
      }
      if (x.value !== y.value && !(x.value.id === d.left && y.value.id === d.left)) {
        ok = false
        break
      }
    }
    this.standsIn = { from: d.doc, to: doc, left: d.left, ok }
    return ok
  }

  private start(doc: VectorDocument, left: string | null, v: Viewport, width: number, height: number, dpr: number): Job {
    const canvas = this.job?.canvas ?? this.spare ?? document.createElement('canvas')
    this.spare = null
    canvas.width = Math.max(1, Math.round(width * dpr))
    canvas.height = Math.max(1, Math.round(height * dpr))
    return { canvas, doc, left, v, width, height, dpr, objects: documentObjects(doc)[Symbol.iterator]() }
  }

  /** Draws objects of the job for about `budgetMs`; the finished bitmap, or null. The canvas
   *  records drawing and rasterises it later, so every batch is flushed (a one-pixel read) before
   *  the time is taken: the budget counts the real work. */
  private finish(job: Job, budgetMs: number): Drawn | null {
    const ctx = job.canvas.getContext('2d', { willReadFrequently: true })!
    const until = performance.now() + budgetMs
    for (;;) {
      for (let n = 0; n < 32; n++) {
        const next = job.objects.next()
        if (next.done) return job
        if (!next.value.hidden && next.value.id !== job.left) drawObject(ctx, next.value, job.v, job.dpr)
      }
      ctx.getImageData(0, 0, 1, 1)
      if (performance.now() > until) return null
    }
  }
}
