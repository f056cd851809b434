// When the halftone stage draws the preview raster instead of the exact dots, and what each background draws of the plan.
import { describe, expect, it } from 'vitest'
import { drawsRaster, layersOf } from './halftone_backgrounds'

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

describe('layersOf', () => {
  it('draws the silhouette under the alpha and white-base diagnostics, and hides the plan only in the alpha one', () => {
    expect(['shirt', 'checker', 'black', 'white', 'gray', 'alpha', 'whitebase'].map((id) => layersOf(id as never))).toEqual([
      ...Array(5).fill({ silhouette: false, plan: true }),
      { silhouette: true, plan: false },
      { silhouette: true, plan: true },
    ])
  })
})
