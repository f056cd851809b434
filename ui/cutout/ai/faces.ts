// The small face detector's page side: its 320 × 240 input (pixels composited on white, mapped to
// (v − 127) / 128 on the 0..255 scale) and the reading of its boxes: confident ones, clamped to the
// picture, strongest first, overlapping ones dropped.
import type { Pixels } from '../cutout_engine'
import type { FaceBox } from '../engine_ids'

export const FACE_INPUT = Object.freeze({ w: 320, h: 240 })
export const FACE_SCORE = 0.7
export const FACE_OVERLAP = 0.3

export function faceTensor(p: Pixels): Float32Array {
  const n = p.width * p.height
  const t = new Float32Array(3 * n)
  const d = p.data
  for (let i = 0; i < n; i++) {
    const a = d[4 * i + 3]
    for (let c = 0; c < 3; c++) t[c * n + i] = ((d[4 * i + c] * a + 255 * (255 - a)) / 255 - 127) / 128
  }
  return t
}

export function iou(a: FaceBox, b: FaceBox): number {
  const iw = Math.max(0, Math.min(a.x1, b.x1) - Math.max(a.x0, b.x0))
  const ih = Math.max(0, Math.min(a.y1, b.y1) - Math.max(a.y0, b.y0))
  const inter = iw * ih
  const union = (a.x1 - a.x0) * (a.y1 - a.y0) + (b.x1 - b.x0) * (b.y1 - b.y0) - inter
  return union > 0 ? inter / union : 0
}

/** `boxes` holds [x0, y0, x1, y1] per anchor (normalised), `scores` a pair per anchor (face second). */
export function decodeFaces(boxes: Float32Array, scores: Float32Array): FaceBox[] {
  const found: FaceBox[] = []
  const count = Math.min(boxes.length / 4, scores.length / 2)
  for (let i = 0; i < count; i++) {
    const score = scores[2 * i + 1]
    if (!(score >= FACE_SCORE)) continue
    const x0 = Math.max(0, boxes[4 * i]), y0 = Math.max(0, boxes[4 * i + 1])
    const x1 = Math.min(1, boxes[4 * i + 2]), y1 = Math.min(1, boxes[4 * i + 3])
    if (!(x1 > x0 && y1 > y0)) continue
    found.push({ x0, y0, x1, y1, score })
  }
  found.sort((a, b) => b.score - a.score)
  const kept: FaceBox[] = []
  for (const f of found) if (kept.every((k) => iou(k, f) < FACE_OVERLAP)) kept.push(f)
  return kept
}
