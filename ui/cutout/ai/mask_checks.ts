// Measures of a model's mask the automatic run decides on: its doubt (share of half-certain pixels
// against the foreground), coverage, the agreement of two masks of any sizes, and the portrait
// check (a plausible share of foreground, with the protected face on it).
import type { FaceBox } from '../engine_ids'

export type Mask = Readonly<{ prob: Uint8Array; w: number; h: number }>

export function doubtOf(m: Mask): { doubt: number; coverage: number } {
  let t = 0, mid = 0
  for (const v of m.prob) {
    if (v >= 128) t++
    if (v > 64 && v < 191) mid++
  }
  return { doubt: mid / Math.max(1, t), coverage: t / Math.max(1, m.prob.length) }
}

export const isDoubtful = (doubt: number): boolean => (doubt >= 0.12 && doubt <= 0.4) || doubt > 1

const GRID = 256

export function agreement(a: Mask, b: Mask): number {
  let both = 0, either = 0
  for (let gy = 0; gy < GRID; gy++)
    for (let gx = 0; gx < GRID; gx++) {
      const x = (gx + 0.5) / GRID, y = (gy + 0.5) / GRID
      const va = a.prob[Math.floor(y * a.h) * a.w + Math.floor(x * a.w)] >= 128
      const vb = b.prob[Math.floor(y * b.h) * b.w + Math.floor(x * b.w)] >= 128
      if (va && vb) both++
      if (va || vb) either++
    }
  return either === 0 ? 1 : both / either
}

/** Whether at least half of the pixels inside the face box are foreground. */
export function faceOnForeground(m: Mask, face: FaceBox): boolean {
  const y0 = Math.max(0, Math.floor(face.y0 * m.h)), y1 = Math.min(m.h, Math.ceil(face.y1 * m.h))
  const x0 = Math.max(0, Math.floor(face.x0 * m.w)), x1 = Math.min(m.w, Math.ceil(face.x1 * m.w))
  let on = 0, all = 0
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) {
      all++
      if (m.prob[y * m.w + x] >= 128) on++
    }
  return all > 0 && on * 2 >= all
}

export function passesPortraitCheck(m: Mask, face: FaceBox | null): boolean {
  const { coverage } = doubtOf(m)
  return coverage >= 0.02 && coverage <= 0.985 && (!face || faceOnForeground(m, face))
}
