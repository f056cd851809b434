// Octagonal grey dilation and erosion (max and min filters) with edge pixels repeated. Small radii
// alternate 3 × 3 squares and crosses; larger ones run four one-dimensional passes (rows, columns,
// both diagonals) with the van Herk/Gil-Werman running extreme, linear in the pixel count.

type Pick = (a: number, b: number) => number
const max: Pick = (a, b) => (a > b ? a : b)
const min: Pick = (a, b) => (a < b ? a : b)

/** The running extreme of window 2·half + 1 over `line` (length n), ends repeated, into `out`. */
export function runningExtreme(line: Uint8Array, n: number, half: number, pick: Pick, out: Uint8Array, ext: Uint8Array, g: Uint8Array, hBuf: Uint8Array): void {
  if (half <= 0 || n === 0) {
    out.set(line.subarray(0, n))
    return
  }
  const k = 2 * half + 1
  const m = n + 2 * half
  for (let i = 0; i < m; i++) ext[i] = line[Math.min(n - 1, Math.max(0, i - half))]
  for (let i = 0; i < m; i++) g[i] = i % k === 0 ? ext[i] : pick(g[i - 1], ext[i])
  for (let i = m - 1; i >= 0; i--) hBuf[i] = i === m - 1 || (i + 1) % k === 0 ? ext[i] : pick(hBuf[i + 1], ext[i])
  for (let i = 0; i < n; i++) out[i] = pick(hBuf[i], g[i + k - 1])
}

// The lines of one direction: [start x, start y] for each, stepping (dx, dy) until outside.
function lineStarts(w: number, h: number, dx: number, dy: number): [number, number][] {
  const s: [number, number][] = []
  if (dy === 0) for (let y = 0; y < h; y++) s.push([0, y])
  else if (dx === 0) for (let x = 0; x < w; x++) s.push([x, 0])
  else if (dx === 1) {
    for (let x = 0; x < w; x++) s.push([x, 0])
    for (let y = 1; y < h; y++) s.push([0, y])
  } else {
    for (let x = 0; x < w; x++) s.push([x, 0])
    for (let y = 1; y < h; y++) s.push([w - 1, y])
  }
  return s
}

function linePass(src: Uint8Array, w: number, h: number, dx: number, dy: number, half: number, pick: Pick): Uint8Array {
  const out = new Uint8Array(src.length)
  const n = Math.max(w, h)
  const line = new Uint8Array(n), res = new Uint8Array(n)
  const ext = new Uint8Array(n + 2 * half), g = new Uint8Array(n + 2 * half), hb = new Uint8Array(n + 2 * half)
  for (const [sx, sy] of lineStarts(w, h, dx, dy)) {
    let len = 0
    for (let x = sx, y = sy; x >= 0 && x < w && y < h; x += dx, y += dy) line[len++] = src[y * w + x]
    runningExtreme(line, len, half, pick, res, ext, g, hb)
    let i = 0
    for (let x = sx, y = sy; x >= 0 && x < w && y < h; x += dx, y += dy) out[y * w + x] = res[i++]
  }
  return out
}

function neighbourPass(src: Uint8Array, w: number, h: number, square: boolean, pick: Pick): Uint8Array {
  const out = new Uint8Array(src.length)
  for (let y = 0; y < h; y++) {
    const ya = Math.max(0, y - 1), yb = Math.min(h - 1, y + 1)
    for (let x = 0; x < w; x++) {
      const xa = Math.max(0, x - 1), xb = Math.min(w - 1, x + 1)
      let v = pick(pick(src[y * w + xa], src[y * w + xb]), pick(src[ya * w + x], src[yb * w + x]))
      v = pick(v, src[y * w + x])
      if (square) v = pick(pick(v, pick(src[ya * w + xa], src[ya * w + xb])), pick(src[yb * w + xa], src[yb * w + xb]))
      out[y * w + x] = v
    }
  }
  return out
}

function octagon(src: Uint8Array, w: number, h: number, r: number, pick: Pick): Uint8Array {
  r = Math.max(0, Math.round(r))
  if (r === 0) return src.slice()
  if (r <= 3) {
    let cur = src
    for (let i = 0; i < r; i++) cur = neighbourPass(cur, w, h, i % 2 === 0, pick)
    return cur
  }
  const d = Math.round(0.293 * r)
  let cur = linePass(src, w, h, 1, 0, r - 2 * d, pick)
  cur = linePass(cur, w, h, 0, 1, r - 2 * d, pick)
  cur = linePass(cur, w, h, 1, 1, d, pick)
  return linePass(cur, w, h, -1, 1, d, pick)
}

export const dilate = (src: Uint8Array, w: number, h: number, r: number): Uint8Array => octagon(src, w, h, r, max)
export const erode = (src: Uint8Array, w: number, h: number, r: number): Uint8Array => octagon(src, w, h, r, min)
export const open = (src: Uint8Array, w: number, h: number, r: number): Uint8Array => dilate(erode(src, w, h, r), w, h, r)
export const close = (src: Uint8Array, w: number, h: number, r: number): Uint8Array => erode(dilate(src, w, h, r), w, h, r)
