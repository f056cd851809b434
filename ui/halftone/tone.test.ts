import { describe, expect, it } from 'vitest'
import { toneOf } from './tone'

/** Round anti-aliased dots of `ink` on transparency, one per cell of `cell` pixels (a 50 % tone). */
function dots(w: number, h: number, cell: number, ink: [number, number, number]) {
  const data = new Uint8ClampedArray(w * h * 4)
  const radius = cell * Math.sqrt(0.5 / Math.PI)
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      let covered = 0
      for (let sy = 0; sy < 8; sy++)
        for (let sx = 0; sx < 8; sx++) {
          const dx = (((x + (sx + 0.5) / 8) / cell) % 1) - 0.5, dy = (((y + (sy + 0.5) / 8) / cell) % 1) - 0.5
          if (Math.hypot(dx, dy) * cell <= radius) covered++
        }
      data.set([...ink, Math.round((covered * 255) / 64)], (y * w + x) * 4)
    }
  return { width: w, height: h, data }
}

/** The spread (max − min) of channel `c` over the pixels at least `margin` from the edge. */
function spread(img: Uint8ClampedArray, w: number, h: number, c: number, margin: number) {
  let lo = 255, hi = 0
  for (let y = margin; y < h - margin; y++)
    for (let x = margin; x < w - margin; x++) {
      const v = img[(y * w + x) * 4 + c]
      lo = Math.min(lo, v)
      hi = Math.max(hi, v)
    }
  return hi - lo
}

describe('toneOf', () => {
  it.each([3.2, 3.7, 4, 5.5])('turns dots in %s-pixel cells into an even tone of their ink', (cell) => {
    const src = dots(96, 80, cell, [200, 40, 10])
    expect(spread(src.data, 96, 80, 3, 8)).toBeGreaterThan(200)
    const tone = toneOf(src, cell)
    expect([tone.width, tone.height]).toEqual([48, 40])
    expect(spread(tone.data, 48, 40, 3, 4)).toBeLessThanOrEqual(12)
    // The ink keeps its colour where it is only partly there.
    for (let i = (20 * 48 + 10) * 4, n = i + 28 * 4; i < n; i += 4) {
      expect(Math.abs(tone.data[i] - 200)).toBeLessThanOrEqual(2)
      expect(Math.abs(tone.data[i + 1] - 40)).toBeLessThanOrEqual(2)
      expect(Math.abs(tone.data[i + 2] - 10)).toBeLessThanOrEqual(2)
    }
  })

  it('keeps an even colour as it is and leaves transparency transparent', () => {
    const w = 20, h = 12
    const data = new Uint8ClampedArray(w * h * 4)
    for (let y = 0; y < h; y++) for (let x = 0; x < 10; x++) data.set([30, 90, 150, 255], (y * w + x) * 4)
    const tone = toneOf({ width: w, height: h, data }, 3.2)
    const at = (x: number, y: number) => [...tone.data.subarray((y * tone.width + x) * 4, (y * tone.width + x + 1) * 4)]
    expect([tone.width, tone.height]).toEqual([10, 6])
    expect(at(2, 3)).toEqual([30, 90, 150, 255])
    expect(at(8, 3)).toEqual([0, 0, 0, 0])
  })
})
