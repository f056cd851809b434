// The preview raster's resolution rule, on the cases of print sizes and screen rulings that hit each bound.
import { describe, expect, it } from 'vitest'
import { previewScale, previewSize } from './preview_engine'

describe('previewScale', () => {
  it.each([
    // widthCm, heightCm, lpi, pixels per cm, surface
    [25, 30, 35, 3.2 / (2.54 / 35), [1102, 1323]], // at least 3.2 px per cell
    [25, 30, 10, 40, [1000, 1200]], // the 1200-pixel floor of the long side
    [50, 25, 80, 48, [2400, 1200]], // the 2400-pixel ceiling
    [0.01, 0.01, 35, 120_000, [1200, 1200]],
  ] as const)('%s × %s cm at %s LPI', (w, h, lpi, scale, size) => {
    const o = previewScale(w, h, 2.54 / lpi)
    expect(o).toBeCloseTo(scale, 9)
    const s = previewSize(w, h, o)
    expect([s.width, s.height]).toEqual(size)
  })
})
