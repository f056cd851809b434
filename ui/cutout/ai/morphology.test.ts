import { describe, expect, it } from 'vitest'
import { close, dilate, erode, open } from './morphology'

// The octagon by definition: the same passes, each a plain window over its line (ends repeated).
function bruteLine(src: Uint8Array, w: number, h: number, dx: number, dy: number, half: number, pick: (a: number[]) => number): Uint8Array {
  const out = new Uint8Array(src.length)
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      // walk back to the line's first pixel and forward to its last
      let sx = x, sy = y
      while (sx - dx >= 0 && sx - dx < w && sy - dy >= 0) (sx -= dx), (sy -= dy)
      const line: number[] = []
      let at = 0
      for (let px = sx, py = sy; px >= 0 && px < w && py < h; px += dx, py += dy) {
        if (px === x && py === y) at = line.length
        line.push(src[py * w + px])
      }
      const vals: number[] = []
      for (let k = -half; k <= half; k++) vals.push(line[Math.min(line.length - 1, Math.max(0, at + k))])
      out[y * w + x] = pick(vals)
    }
  return out
}

function bruteNeighbour(src: Uint8Array, w: number, h: number, square: boolean, pick: (a: number[]) => number): Uint8Array {
  const out = new Uint8Array(src.length)
  const at = (x: number, y: number) => src[Math.min(h - 1, Math.max(0, y)) * w + Math.min(w - 1, Math.max(0, x))]
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const vals = [at(x, y), at(x - 1, y), at(x + 1, y), at(x, y - 1), at(x, y + 1)]
      if (square) vals.push(at(x - 1, y - 1), at(x + 1, y - 1), at(x - 1, y + 1), at(x + 1, y + 1))
      out[y * w + x] = pick(vals)
    }
  return out
}

function brute(src: Uint8Array, w: number, h: number, r: number, pick: (a: number[]) => number): Uint8Array {
  if (r <= 3) {
    let cur = src
    for (let i = 0; i < r; i++) cur = bruteNeighbour(cur, w, h, i % 2 === 0, pick)
    return cur
  }
  const d = Math.round(0.293 * r)
  let cur = bruteLine(src, w, h, 1, 0, r - 2 * d, pick)
  cur = bruteLine(cur, w, h, 0, 1, r - 2 * d, pick)
  cur = bruteLine(cur, w, h, 1, 1, d, pick)
  return bruteLine(cur, w, h, -1, 1, d, pick)
}

function noise(n: number, seed: number, binary: boolean): Uint8Array {
  const a = new Uint8Array(n)
  let s = seed
  for (let i = 0; i < n; i++) {
    s = (s * 1103515245 + 12345) >>> 0
    a[i] = binary ? ((s >>> 16) % 7 === 0 ? 255 : 0) : (s >>> 16) & 255
  }
  return a
}

const maxOf = (a: number[]) => Math.max(...a)
const minOf = (a: number[]) => Math.min(...a)

describe('octagonal morphology', () => {
  it.each([
    [17, 13, 1, false], [17, 13, 2, true], [9, 21, 3, false], [31, 23, 4, true], [40, 17, 7, false],
    [23, 40, 12, true], [1, 30, 5, false], [30, 1, 6, true], [12, 12, 20, false],
  ])('%i × %i, radius %i (binary %s) equals the direct windows', (w, h, r, binary) => {
    const src = noise(w * h, w * 31 + h + r, binary)
    expect(dilate(src, w, h, r)).toEqual(brute(src, w, h, r, maxOf))
    expect(erode(src, w, h, r)).toEqual(brute(src, w, h, r, minOf))
  })

  it('dilates one pixel into an octagon reaching r along the axes and r − round(0.293 r) along the diagonals', () => {
    for (const r of [2, 5, 9, 14]) {
      const w = 2 * r + 9, c = r + 4
      const src = new Uint8Array(w * w)
      src[c * w + c] = 255
      const out = dilate(src, w, w, r)
      const at = (dx: number, dy: number) => out[(c + dy) * w + c + dx]
      expect([at(r, 0), at(-r, 0), at(0, r), at(0, -r)]).toEqual([255, 255, 255, 255])
      expect([at(r + 1, 0), at(0, r + 1)]).toEqual([0, 0])
      const diag = r <= 3 ? Math.ceil(r / 2) : r - Math.round(0.293 * r)
      expect(at(diag, diag)).toBe(255)
      expect(at(diag + 1, diag + 1)).toBe(0)
    }
  })

  it('erosion is the dual of dilation; opening removes specks smaller than the radius, closing fills gaps', () => {
    const w = 37, h = 29, src = noise(w * h, 5, false)
    expect(erode(src, w, h, 6)).toEqual(dilate(src.map((v) => 255 - v), w, h, 6).map((v) => 255 - v))
    const speck = new Uint8Array(w * h)
    speck[10 * w + 10] = 255
    expect(open(speck, w, h, 4).every((v) => v === 0)).toBe(true)
    const gap = new Uint8Array(w * h).fill(255)
    gap[14 * w + 18] = 0
    expect(close(gap, w, h, 4).every((v) => v === 255)).toBe(true)
  })
})
