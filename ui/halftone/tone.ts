// The halftone raster as a tone, for screens where its cells are too small to show as dots: every
// pixel averaged over about one cell around it (a box one cell wide each way, twice, on premultiplied
// colour), so drawing it smaller shows the ink's even tone instead of the dots folding into a checker.

export type Rgba = Readonly<{ width: number; height: number; data: ArrayBuffer | Uint8ClampedArray }>

/** Box average of `k` pixels along each row, `lead` of them before the centre (outside the raster
 *  counts as transparent). */
function rowPass(src: Uint8ClampedArray, dst: Uint8ClampedArray, w: number, h: number, k: number, lead: number) {
  const row = w * 4
  for (let y = 0; y < h; y++) {
    const base = y * row
    let r = 0, g = 0, b = 0, a = 0
    for (let j = 0; j < k - lead && j < w; j++) {
      const p = base + j * 4
      r += src[p]; g += src[p + 1]; b += src[p + 2]; a += src[p + 3]
    }
    for (let x = 0; x < w; x++) {
      const p = base + x * 4
      dst[p] = r / k; dst[p + 1] = g / k; dst[p + 2] = b / k; dst[p + 3] = a / k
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
function columnPass(src: Uint8ClampedArray, dst: Uint8ClampedArray, w: number, h: number, k: number, lead: number) {
  const row = w * 4
  const sums = new Int32Array(row)
  for (let j = 0; j < k - lead && j < h; j++) for (let i = 0, p = j * row; i < row; i++, p++) sums[i] += src[p]
  for (let y = 0; y < h; y++) {
    const at = y * row
    for (let i = 0; i < row; i++) dst[at + i] = sums[i] / k
    const out = y - lead, inn = y + k - lead
    if (out >= 0) for (let i = 0, p = out * row; i < row; i++, p++) sums[i] -= src[p]
    if (inn < h) for (let i = 0, p = inn * row; i < row; i++, p++) sums[i] += src[p]
  }
}

/** The tone of `r` with halftone cells `cellPx` of its pixels wide, as straight (not premultiplied) RGBA. */
export function toneOf(r: Rgba, cellPx: number): Uint8ClampedArray {
  const { width: w, height: h } = r
  const src = r.data instanceof Uint8ClampedArray ? r.data : new Uint8ClampedArray(r.data)
  const a = new Uint8ClampedArray(w * h * 4)
  for (let i = 0; i < a.length; i += 4) {
    const al = src[i + 3]
    a[i] = (src[i] * al) / 255
    a[i + 1] = (src[i + 1] * al) / 255
    a[i + 2] = (src[i + 2] * al) / 255
    a[i + 3] = al
  }
  const b = new Uint8ClampedArray(a.length)
  // Two widths about the cell (the whole numbers below and above it), leading on opposite sides so
  // the pair stays centred: together they all but cancel the cell's period and its harmonics.
  const widths = [Math.max(1, Math.floor(cellPx)), Math.max(1, Math.ceil(cellPx))]
  for (const [pass, k] of widths.entries()) {
    const lead = pass === 0 ? (k - 1) >> 1 : k >> 1
    rowPass(a, b, w, h, k, lead)
    columnPass(b, a, w, h, k, lead)
  }
  for (let i = 0; i < a.length; i += 4) {
    const al = a[i + 3]
    if (al === 0) continue
    a[i] = (a[i] * 255) / al
    a[i + 1] = (a[i + 1] * 255) / al
    a[i + 2] = (a[i + 2] * 255) / al
  }
  return a
}
