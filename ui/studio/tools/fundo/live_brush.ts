// The brush stroke shown while it is drawn: the shown result copied once into a canvas of the
// picture's size when the stroke starts, then each new piece of the stroke erased from it (or the
// original drawn back through it) as the pointer moves, touching only the piece's rectangle. The
// engine's render of the finished stroke replaces it when it arrives.
import type { BrushStroke } from '../../../cutout/recipe'

export type LiveBrush = { canvas: OffscreenCanvas; painted: number; since: number }

/** A canvas holding `shown` (the result on screen when the stroke starts). */
export function startLiveBrush(shown: CanvasImageSource, width: number, height: number, since: number): LiveBrush {
  const canvas = new OffscreenCanvas(width, height)
  canvas.getContext('2d')!.drawImage(shown, 0, 0, width, height)
  return { canvas, painted: 0, since }
}

function tracePiece(ctx: OffscreenCanvasRenderingContext2D, pts: readonly number[], from: number, w: number, h: number): void {
  ctx.beginPath()
  const start = Math.max(0, from - 2)
  ctx.moveTo(pts[start] * w, pts[start + 1] * h)
  for (let i = start; i < pts.length; i += 2) ctx.lineTo(pts[i] * w, pts[i + 1] * h)
}

/** Paints the stroke's points not painted yet; `original` is the picture restoring brings back. */
export function paintLiveBrush(live: LiveBrush, stroke: BrushStroke, original: CanvasImageSource): void {
  const { canvas } = live
  const w = canvas.width
  const h = canvas.height
  if (live.painted >= stroke.pts.length) return
  const diameter = Math.max(1, stroke.size * Math.max(w, h))
  const setLine = (c: OffscreenCanvasRenderingContext2D) => {
    c.lineWidth = diameter
    c.lineCap = 'round'
    c.lineJoin = 'round'
  }
  const ctx = canvas.getContext('2d')!
  if (stroke.mode === 'erase') {
    ctx.save()
    ctx.globalCompositeOperation = 'destination-out'
    ctx.strokeStyle = `rgba(0, 0, 0, ${stroke.opacity})`
    setLine(ctx)
    tracePiece(ctx, stroke.pts, live.painted, w, h)
    ctx.stroke()
    ctx.restore()
  } else {
    // The piece's rectangle: the original drawn through the piece's shape, over the shown result.
    const xs = stroke.pts.filter((_, i) => i % 2 === 0 && i >= live.painted - 2).map((x) => x * w)
    const ys = stroke.pts.filter((_, i) => i % 2 === 1 && i >= live.painted - 1).map((y) => y * h)
    const r = diameter / 2 + 1
    const left = Math.max(0, Math.floor(Math.min(...xs) - r))
    const top = Math.max(0, Math.floor(Math.min(...ys) - r))
    const right = Math.min(w, Math.ceil(Math.max(...xs) + r))
    const bottom = Math.min(h, Math.ceil(Math.max(...ys) + r))
    if (right > left && bottom > top) {
      const piece = new OffscreenCanvas(right - left, bottom - top)
      const p = piece.getContext('2d')!
      p.translate(-left, -top)
      p.strokeStyle = `rgba(0, 0, 0, ${stroke.opacity})`
      setLine(p)
      tracePiece(p, stroke.pts, live.painted, w, h)
      p.stroke()
      p.globalCompositeOperation = 'source-in'
      p.drawImage(original, 0, 0, w, h)
      ctx.drawImage(piece, left, top)
    }
  }
  live.painted = stroke.pts.length
}
