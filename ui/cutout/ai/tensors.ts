// The page side of a segmentation model: the size a picture is drawn to, the planar input tensor
// (pixels composited on white, then normalised), the reading of the first output as an 8-bit mask,
// and the pieces of the dark-background pass (border brightness and the brightened input).
import type { Pixels } from '../cutout_engine'
import type { ModelInput, ModelSpec } from '../model_registry'

/** The `shortest` geometry never makes the long side more than this many times `side`. */
export const LONG_SIDE_FACTOR = 2

export function inputSize(input: ModelInput, width: number, height: number): { w: number; h: number } {
  if (input.kind === 'square') return { w: input.side, h: input.side }
  const scale = Math.min(input.side / Math.min(width, height), (LONG_SIDE_FACTOR * input.side) / Math.max(width, height))
  const fit = (d: number) => Math.max(input.div, Math.round((d * scale) / input.div) * input.div)
  return { w: fit(width), h: fit(height) }
}

/** Channel value v with alpha a composited on white, 0..1. */
const onWhite = (v: number, a: number) => (v * a + 255 * (255 - a)) / 255 / 255

export function inputTensor(p: Pixels, mean: ModelSpec['mean'], std: ModelSpec['std']): Float32Array {
  const n = p.width * p.height
  const t = new Float32Array(3 * n)
  const d = p.data
  for (let i = 0; i < n; i++) {
    const a = d[4 * i + 3]
    for (let c = 0; c < 3; c++) t[c * n + i] = (onWhite(d[4 * i + c], a) - mean[c]) / std[c]
  }
  return t
}

export function decodeOutput(x: Float32Array, kind: ModelSpec['output'], n = x.length): Uint8Array {
  const out = new Uint8Array(n)
  if (kind === 'minmax') {
    let lo = Infinity, hi = -Infinity
    for (let i = 0; i < n; i++) {
      if (x[i] < lo) lo = x[i]
      if (x[i] > hi) hi = x[i]
    }
    const range = hi - lo || 1
    for (let i = 0; i < n; i++) out[i] = Math.round((255 * (x[i] - lo)) / range)
  } else if (kind === 'logits') {
    for (let i = 0; i < n; i++) out[i] = Math.round(255 / (1 + Math.exp(-x[i])))
  } else {
    for (let i = 0; i < n; i++) out[i] = Math.round(255 * Math.min(1, Math.max(0, x[i])))
  }
  return out
}

/** Luminance composited on white, 0..1, per pixel. */
export function luminance(p: Pixels): Float32Array {
  const n = p.width * p.height
  const l = new Float32Array(n)
  const d = p.data
  for (let i = 0; i < n; i++) {
    const a = d[4 * i + 3] / 255
    l[i] = ((0.2126 * d[4 * i] + 0.7152 * d[4 * i + 1] + 0.0722 * d[4 * i + 2]) * a + 255 * (1 - a)) / 255
  }
  return l
}

/** Median luminance of the border band of a square input of side `side`. */
export function borderMedian(lum: Float32Array, side: number): number {
  const band = Math.max(2, Math.round(side * 0.03))
  const bins = new Uint32Array(256)
  let count = 0
  for (let y = 0; y < side; y++)
    for (let x = 0; x < side; x++) {
      if (x >= band && y >= band && x < side - band && y < side - band) continue
      bins[Math.min(255, Math.max(0, Math.round(lum[y * side + x] * 255)))]++
      count++
    }
  if (count === 0) return 0.5
  let run = 0
  for (let b = 0; b < 256; b++) {
    run += bins[b]
    if (run >= count / 2) return b / 255
  }
  return 1
}

export const DARK_MEDIAN = 0.2

/** The picture with R, G and B brightened by gamma 0.5, alpha unchanged. */
export function brightened(p: Pixels): Pixels {
  const table = new Uint8Array(256)
  for (let v = 0; v < 256; v++) table[v] = Math.round(255 * Math.sqrt(v / 255))
  const d = new Uint8ClampedArray(p.data.length)
  for (let i = 0; i < d.length; i++) d[i] = (i & 3) === 3 ? p.data[i] : table[p.data[i]]
  return { width: p.width, height: p.height, data: d }
}
