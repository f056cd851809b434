// The drawn picture of the cut-out's browser tests and its refined matte's digests, shared by the test
// page and its worker.
import { computeMatte } from '../../../ui/cutout/matte_engine'
import type { AiOp } from '../../../ui/cutout/recipe'
import { loadEngine } from '../../../ui/engine/module'

/** A dark red disc with thin strands on a noisy blue (w × h), and a model's coarse mask of it. */
export function drawn(w: number, h: number) {
  const data = new Uint8Array(w * h * 4)
  let state = 77
  const inside = (x: number, y: number) => {
    const dx = x - w / 2, dy = y - h / 2
    if (Math.hypot(dx, dy) <= w / 4) return true
    return dy < 0 && Math.abs(dx) < w / 3 && Math.abs(dx % 12) < 1 && Math.hypot(dx, dy) < w / 2.6
  }
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      let n = 0
      for (let s = 0; s < 4; s++) n += inside(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1)) ? 1 : 0
      const a = n / 4
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0
      const noise = ((state >>> 24) % 17) - 8
      const bg = [40 + noise, 150 + noise, 210 + noise]
      const fg = [150, 40, 60]
      data.set([...[0, 1, 2].map((c) => Math.round(fg[c] * a + bg[c] * (1 - a))), 255], (y * w + x) * 4)
    }
  const prob = new Uint8Array(32 * 32)
  for (let y = 0; y < 32; y++)
    for (let x = 0; x < 32; x++) {
      const d = Math.hypot(((x + 0.5) * w) / 32 - w / 2, ((y + 0.5) * h) / 32 - h / 2)
      prob[y * 32 + x] = Math.round(255 * Math.min(1, Math.max(0, (w / 4 + w / 32 - d) / (w / 16))))
    }
  const op: AiOp = { kind: 'ai', prob, w: 32, h: 32, model: 'general', matting: true, decision: '', face: { x0: 0.4, y0: 0.4, x1: 0.6, y1: 0.6, score: 0.9 } }
  return { image: { width: w, height: h, data }, op }
}

/** SHA-256 of bytes, hex. */
export async function digest(data: Uint8Array | Uint8ClampedArray): Promise<string> {
  const h = new Uint8Array(await crypto.subtle.digest('SHA-256', new Uint8Array(data)))
  return [...h].map((b) => b.toString(16).padStart(2, '0')).join('')
}

export async function matteDigests(w: number, h: number) {
  const { image, op } = drawn(w, h)
  const m = computeMatte(await loadEngine(), image, null, op, 50)
  return { alpha: await digest(m.alpha), band: await digest(new Uint8Array(m.band!.buffer)), rgb: await digest(m.rgb!), stats: m.stats }
}

