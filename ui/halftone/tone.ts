// The halftone raster as a tone, for screens where its cells are too small to show as dots: every
// pixel averaged over about one cell around it (a box one cell wide each way, twice, on premultiplied
// colour), so drawing it smaller shows the ink's even tone instead of the dots folding into a checker.
// Averaged over a cell, the tone holds nothing finer than two pixels: it is kept at half the size.

export type Rgba = Readonly<{ width: number; height: number; data: ArrayBuffer | Uint8ClampedArray }>
export type Tone = { width: number; height: number; data: Uint8ClampedArray }

/** Box average of `k` pixels along each of `h` rows of `w`, `lead` of them before the centre
 *  (outside the raster counts as transparent), kept at every `step`-th pixel. */
function rowPass(src: Uint8Array, dst: Uint8Array, w: number, h: number, k: number, lead: number, step: number) {
  const inv = Math.round(65536 / k)
  const outRow = Math.ceil(w / step) * 4
  for (let y = 0; y < h; y++) {
    const base = y * w * 4
    let r = 0, g = 0, b = 0, a = 0
    for (let j = 0; j < k - lead && j < w; j++) {
      const p = base + j * 4
      r += src[p]; g += src[p + 1]; b += src[p + 2]; a += src[p + 3]
    }
    for (let x = 0, p = y * outRow; x < w; x++) {
      if (x % step === 0) {
        dst[p++] = (r * inv + 32768) >>> 16; dst[p++] = (g * inv + 32768) >>> 16
        dst[p++] = (b * inv + 32768) >>> 16; dst[p++] = (a * inv + 32768) >>> 16
      }
      const out = x - lead, inn = x + k - lead
      if (out >= 0) {
        const q = base + out * 4
        r -= src[q]; g -= src[q + 1]; b -= src[q + 2]; a -= src[q + 3]
      }
      if (inn < w) {
        const q = base + inn * 4
        r += src[q]; g += src[q + 1]; b += src[q + 2]; a += src[q + 3]
      }
    }
  }
}

/** The same down each column, a row at a time. */
function columnPass(src: Uint8Array, dst: Uint8Array, w: number, h: number, k: number, lead: number, step: number) {
  const row = w * 4
  const inv = Math.round(65536 / k)
  const sums = new Int32Array(row)
  for (let j = 0; j < k - lead && j < h; j++) for (let i = 0, p = j * row; i < row; i++, p++) sums[i] += src[p]
  for (let y = 0; y < h; y++) {
    if (y % step === 0) for (let i = 0, p = (y / step) * row; i < row; i++, p++) dst[p] = (sums[i] * inv + 32768) >>> 16
    const out = y - lead, inn = y + k - lead
    if (out >= 0) for (let i = 0, p = out * row; i < row; i++, p++) sums[i] -= src[p]
    if (inn < h) for (let i = 0, p = inn * row; i < row; i++, p++) sums[i] += src[p]
  }
}

/** The tone of `r` with halftone cells `cellPx` of its pixels wide, as straight (not premultiplied)
 *  RGBA at half its size, rounded up. */
export function toneOf(r: Rgba, cellPx: number): Tone {
  const { width: w, height: h } = r
  const w2 = Math.ceil(w / 2), h2 = Math.ceil(h / 2)
  const src = r.data instanceof Uint8ClampedArray ? r.data : new Uint8ClampedArray(r.data)
  const a = new Uint8Array(w * h * 4)
  const by255 = (x: number) => (x + 128 + ((x + 128) >> 8)) >> 8
  for (let i = 0; i < a.length; i += 4) {
    const al = src[i + 3]
    a[i] = by255(src[i] * al)
    a[i + 1] = by255(src[i + 1] * al)
    a[i + 2] = by255(src[i + 2] * al)
    a[i + 3] = al
  }
  // Two widths about the cell (the whole numbers below and above it), leading on opposite sides so
  // the pair stays centred: together they all but cancel the cell's period and its harmonics, and
  // every other pixel is kept only after both.
  const k1 = Math.max(1, Math.floor(cellPx)), k2 = Math.max(1, Math.ceil(cellPx))
  const b = new Uint8Array(w * h * 4)
  rowPass(a, b, w, h, k1, (k1 - 1) >> 1, 1)
  rowPass(b, a, w, h, k2, k2 >> 1, 2)
  columnPass(a, b, w2, h, k1, (k1 - 1) >> 1, 1)
  columnPass(b, a, w2, h, k2, k2 >> 1, 2)
  const out = new Uint8ClampedArray(w2 * h2 * 4)
  const recip = new Int32Array(256).map((_, al) => (al ? Math.round((255 * 65536) / al) : 0))
  for (let i = 0; i < out.length; i += 4) {
    const al = a[i + 3], q = recip[al]
    out[i] = (a[i] * q + 32768) >>> 16
    out[i + 1] = (a[i + 1] * q + 32768) >>> 16
    out[i + 2] = (a[i + 2] * q + 32768) >>> 16
    out[i + 3] = al
  }
  return { width: w2, height: h2, data: out }
}
