// The halftone raster as a tone, for screens where its cells are too small to show as dots: every
// pixel averaged over about one cell around it (a box one cell wide each way, twice, on premultiplied
// colour), so drawing it smaller shows the ink's even tone instead of the dots folding into a checker.

export type Rgba = Readonly<{ width: number; height: number; data: ArrayBuffer | Uint8ClampedArray }>

/** Box average of `k` pixels along each row, `lead` of them before the centre (outside the raster
 *  counts as transparent). */
function rowPass(src: Uint8Array, dst: Uint8Array, w: number, h: number, k: number, lead: number) {
  const row = w * 4
  const inv = Math.round(65536 / k)
  for (let y = 0; y < h; y++) {
    const base = y * row
    let r = 0, g = 0, b = 0, a = 0
    for (let j = 0; j < k - lead && j < w; j++) {
      const p = base + j * 4
      r += src[p]; g += src[p + 1]; b += src[p + 2]; a += src[p + 3]
    }
    for (let x = 0; x < w; x++) {
      const p = base + x * 4
      dst[p] = (r * inv + 32768) >>> 16; dst[p + 1] = (g * inv + 32768) >>> 16
      dst[p + 2] = (b * inv + 32768) >>> 16; dst[p + 3] = (a * inv + 32768) >>> 16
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
function columnPass(src: Uint8Array, dst: Uint8Array, w: number, h: number, k: number, lead: number) {
  const row = w * 4
  const inv = Math.round(65536 / k)
  const sums = new Int32Array(row)
  for (let j = 0; j < k - lead && j < h; j++) for (let i = 0, p = j * row; i < row; i++, p++) sums[i] += src[p]
  for (let y = 0; y < h; y++) {
    const at = y * row
    for (let i = 0; i < row; i++) dst[at + i] = (sums[i] * inv + 32768) >>> 16
    const out = y - lead, inn = y + k - lead
    if (out >= 0) for (let i = 0, p = out * row; i < row; i++, p++) sums[i] -= src[p]
    if (inn < h) for (let i = 0, p = inn * row; i < row; i++, p++) sums[i] += src[p]
  }
}

/** The tone of `r` with halftone cells `cellPx` of its pixels wide, as straight (not premultiplied) RGBA. */
export function toneOf(r: Rgba, cellPx: number): Uint8ClampedArray {
  const { width: w, height: h } = r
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
  const b = new Uint8Array(a.length)
  // Two widths about the cell (the whole numbers below and above it), leading on opposite sides so
  // the pair stays centred: together they all but cancel the cell's period and its harmonics.
  const widths = [Math.max(1, Math.floor(cellPx)), Math.max(1, Math.ceil(cellPx))]
  for (const [pass, k] of widths.entries()) {
    const lead = pass === 0 ? (k - 1) >> 1 : k >> 1
    rowPass(a, b, w, h, k, lead)
    columnPass(b, a, w, h, k, lead)
  }
  const out = new Uint8ClampedArray(a.length)
  const recip = new Int32Array(256).map((_, al) => (al ? Math.round((255 * 65536) / al) : 0))
  for (let i = 0; i < a.length; i += 4) {
    const al = a[i + 3], q = recip[al]
    out[i] = (a[i] * q + 32768) >>> 16
    out[i + 1] = (a[i + 1] * q + 32768) >>> 16
    out[i + 2] = (a[i + 2] * q + 32768) >>> 16
    out[i + 3] = al
  }
  return out
}
