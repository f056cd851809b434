// The current image of a crop cut out of the working raster.
import { describe, expect, it } from 'vitest'
import { cutRegion } from './current_image'

describe('cutting the crop region out of the working raster', () => {
  it('copies the rows of the frame-to-pixels rectangle', () => {
    // 4 × 3 raster whose red channel is 10·y + x
    const data = new Uint8ClampedArray(4 * 3 * 4)
    for (let y = 0; y < 3; y++) for (let x = 0; x < 4; x++) data[(y * 4 + x) * 4] = 10 * y + x
    const r = cutRegion({ width: 4, height: 3, data }, { x: 0.25, y: 1 / 3, w: 0.5, h: 2 / 3 })
    expect([r.width, r.height]).toEqual([2, 2])
    expect([0, 1, 2, 3].map((i) => r.data[i * 4])).toEqual([11, 12, 21, 22])
  })
})
