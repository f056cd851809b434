// When the halftone stage draws the preview raster instead of the exact dots, the window of the plan
// it paints at screen resolution, and what each background draws of the plan.
import { describe, expect, it } from 'vitest'
import { artWindow, drawsRaster, layersOf } from './halftone_backgrounds'

describe('drawsRaster', () => {
  it.each([
    // dots, cellCm, screen px per cm, interacting, visible cm², raster
    [0, 0.1, 100, false, 1, true], // no dots: a raster plan
    [500, 0.1, 25.9, false, 1, true], // cells under 2.6 screen pixels
    [500, 0.1, 26, false, 1, false],
    [500, 0.1, 40, true, 900.1, true], // moving over more than 90 000 cells
    [500, 0.1, 40, true, 900, false],
    [500, 0.1, 40, false, 5000, false], // at rest: the exact dots
  ] as const)('%s dots, cell %s cm at %s px/cm, moving %s over %s cm²', (dots, cell, s, moving, area, raster) => {
    expect(drawsRaster(dots, cell, s, moving, area)).toBe(raster)
  })
})

describe('artWindow', () => {
  it.each([
    // transform (px per cm, dx, dy), art w × h cm at top, canvas w × h: window
    [{ a: 40, e: 100.4, f: 20 }, 25, 15, 2, 1200, 800, { scale: 40, offsetX: -0.4 / 40, offsetY: 0, width: 1001, height: 600 }], // inside, widened to whole pixels
    [{ a: 100, e: -500, f: -300 }, 25, 15, 2, 800, 600, { scale: 100, offsetX: 5, offsetY: 1, width: 800, height: 600 }], // zoomed in: the canvas
    [{ a: 10, e: 700, f: 0 }, 25, 15, 2, 800, 600, { scale: 10, offsetX: 0, offsetY: 0, width: 100, height: 150 }], // partly off the right edge
    [{ a: 10, e: 900, f: 0 }, 25, 15, 2, 800, 600, null], // off the canvas
  ] as const)('%o, %s × %s cm at %s on %s × %s', (m, w, h, top, cw, ch, window) => {
    const got = artWindow(m, w, h, top, cw, ch)
    if (window === null) return expect(got).toBeNull()
    expect(got).not.toBeNull()
    for (const k of Object.keys(window) as (keyof typeof window)[]) expect(got![k]).toBeCloseTo(window[k], 9)
  })
})

describe('layersOf', () => {
  it('draws the silhouette under the alpha and white-base diagnostics, and hides the plan only in the alpha one', () => {
    expect(['shirt', 'checker', 'black', 'white', 'gray', 'alpha', 'whitebase'].map((id) => layersOf(id as never))).toEqual([
      ...Array(5).fill({ silhouette: false, plan: true }),
      { silhouette: true, plan: false },
      { silhouette: true, plan: true },
    ])
  })
})
