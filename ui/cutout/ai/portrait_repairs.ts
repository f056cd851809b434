// Repairs of a portrait mask around the protected face: the head analysed again at the picture's own
// resolution and blended in, the face filled, and the body compared with another model's mask.
import type { FaceBox } from '../engine_ids'
import { agreement, faceOnForeground, type Mask } from './mask_checks'
import { enclosedHoles, regionsOf } from './regions'

export type NormRect = Readonly<{ x0: number; y0: number; x1: number; y1: number }>

/** The head region around a face, clamped to the picture (normalised). */
export function headRegion(f: FaceBox): NormRect {
  const fw = f.x1 - f.x0, fh = f.y1 - f.y0
  return {
    x0: Math.max(0, f.x0 - 1.6 * fw), x1: Math.min(1, f.x1 + 1.6 * fw),
    y0: Math.max(0, f.y0 - 1.5 * fh), y1: Math.min(1, f.y1 + 0.9 * fh),
  }
}

/** Whether the head region is worth a second analysis on a picture of `width` × `height`. */
export function headWorthAnalysing(r: NormRect, width: number, height: number): boolean {
  const shorter = Math.min((r.x1 - r.x0) * width, (r.y1 - r.y0) * height)
  return shorter >= 320 && shorter <= 0.75 * Math.min(width, height)
}

function bilinear(m: Mask, x: number, y: number): number {
  const px = Math.min(m.w - 1, Math.max(0, x * m.w - 0.5)), py = Math.min(m.h - 1, Math.max(0, y * m.h - 0.5))
  const x0 = Math.floor(px), y0 = Math.floor(py)
  const x1 = Math.min(m.w - 1, x0 + 1), y1 = Math.min(m.h - 1, y0 + 1)
  const fx = px - x0, fy = py - y0
  const top = m.prob[y0 * m.w + x0] * (1 - fx) + m.prob[y0 * m.w + x1] * fx
  const bottom = m.prob[y1 * m.w + x0] * (1 - fx) + m.prob[y1 * m.w + x1] * fx
  return top * (1 - fy) + bottom * fy
}

/** The full mask with the head mask `k` (covering region `r`) blended in, or null when they disagree. */
export function mergeHead(m: Mask, k: Mask, r: NormRect): Mask | null {
  const rw = r.x1 - r.x0, rh = r.y1 - r.y0
  const w = Math.min(2048, Math.max(m.w, Math.round(k.w / rw)))
  const h = Math.min(2048, Math.max(m.h, Math.round(k.h / rh)))
  const out = new Uint8Array(w * h)
  let union = 0, inter = 0
  const edge = (d: number, size: number, onBorder: boolean) => (onBorder ? 1 : d / (0.08 * size))
  for (let oy = 0; oy < h; oy++)
    for (let ox = 0; ox < w; ox++) {
      const x = (ox + 0.5) / w, y = (oy + 0.5) / h
      const mv = bilinear(m, x, y)
      if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1) {
        out[oy * w + ox] = Math.round(mv)
        continue
      }
      const kv = bilinear(k, (x - r.x0) / rw, (y - r.y0) / rh)
      if (mv >= 128 || kv >= 128) union++
      if (mv >= 128 && kv >= 128) inter++
      const wt = Math.min(1, Math.max(0, Math.min(
        edge(x - r.x0, rw, r.x0 <= 0), edge(r.x1 - x, rw, r.x1 >= 1), edge(y - r.y0, rh, r.y0 <= 0), edge(r.y1 - y, rh, r.y1 >= 1))))
      out[oy * w + ox] = Math.round(mv * (1 - wt) + kv * wt)
    }
  if (union === 0 || inter / union < 0.75) return null
  return { prob: out, w, h }
}

/** Holes in and near the face filled, and the face's ellipse made opaque; a face that does not lie
 *  on the mask's foreground (a face on a poster behind the subject) changes nothing. */
export function fillFace(m: Mask, f: FaceBox): Mask {
  if (!faceOnForeground(m, f)) return m
  const { w, h } = m
  const bx0 = f.x0 * w, bx1 = f.x1 * w, by0 = f.y0 * h, by1 = f.y1 * h
  const bw = bx1 - bx0, bh = by1 - by0
  const cx = (bx0 + bx1) / 2, cy = (by0 + by1) / 2
  const rx = (0.85 * bw) / 2, ry = (0.85 * bh) / 2
  const inEllipse = (i: number) => {
    const x = (i % w) + 0.5, y = Math.floor(i / w) + 0.5
    return rx > 0 && ry > 0 && ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1
  }
  const nearFace = (i: number) => {
    const x = i % w, y = Math.floor(i / w)
    return x >= bx0 - 0.3 * bw && x <= bx1 + 0.3 * bw && y >= by0 - 0.3 * bh && y <= by1 + 0.1 * bh
  }
  const out = m.prob.slice()
  for (const hole of enclosedHoles(m.prob, w, h)) {
    const px = hole.pixels
    const small = px.length <= 0.004 * w * h && px.every(nearFace)
    if (small || px.some(inEllipse)) for (const i of px) out[i] = 255
  }
  for (let i = 0; i < w * h; i++) if (inEllipse(i)) out[i] = 255
  return { prob: out, w, h }
}

/** Whether the mask has an enclosed hole of at least 0.1 % of its pixels. */
export const hasLargeHole = (m: Mask): boolean => enclosedHoles(m.prob, m.w, m.h).some((r) => r.pixels.length >= 0.001 * m.w * m.h)

/** The portrait mask `p` with body parts the other model `o` is sure of added, and the other
 *  model's clear background removed away from the head. */
export function checkBody(p: Mask, o: Mask, f: FaceBox): Mask {
  if (agreement(p, o) < 0.6) return p
  const { w, h } = p
  const n = w * h
  const ov = new Uint8Array(n)
  for (let y = 0; y < h; y++) {
    const oy = Math.min(o.h - 1, Math.floor(((y + 0.5) / h) * o.h))
    for (let x = 0; x < w; x++) ov[y * w + x] = o.prob[oy * o.w + Math.min(o.w - 1, Math.floor(((x + 0.5) / w) * o.w))]
  }
  const fw = f.x1 - f.x0, fh = f.y1 - f.y0
  const inHead = (i: number) => {
    const x = ((i % w) + 0.5) / w, y = (Math.floor(i / w) + 0.5) / h
    return y >= f.y0 - 1.3 * fh && y <= f.y1 + 0.25 * fh && x >= f.x0 - 1.4 * fw && x <= f.x1 + 1.4 * fw
  }
  const out = p.prob.slice()
  for (const r of regionsOf(w, h, (i) => p.prob[i] < 128 && ov[i] >= 200)) {
    const need = inHead(r.pixels[0]) ? 0.0005 * n : Math.max(12, 0.00005 * n)
    if (r.pixels.length < need) continue
    const touches = r.pixels.some((i) => {
      const x = i % w
      return (x > 0 && p.prob[i - 1] >= 128) || (x < w - 1 && p.prob[i + 1] >= 128) || (i >= w && p.prob[i - w] >= 128) || (i + w < n && p.prob[i + w] >= 128)
    })
    if (touches) for (const i of r.pixels) out[i] = ov[i]
  }
  for (let i = 0; i < n; i++) if (!inHead(i) && ov[i] < 30) out[i] = Math.min(out[i], ov[i])
  return { prob: out, w, h }
}
