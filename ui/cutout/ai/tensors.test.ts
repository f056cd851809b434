import { describe, expect, it } from 'vitest'
import { borderMedian, brightened, decodeOutput, inputSize, inputTensor, luminance } from './tensors'

const px = (w: number, h: number, rgba: number[]) => ({ width: w, height: h, data: Uint8ClampedArray.from(Array.from({ length: w * h }, () => rgba).flat()) })

describe('model input size', () => {
  it.each([
    [{ kind: 'square', side: 1024 }, 3000, 500, 1024, 1024],
    [{ kind: 'shortest', side: 512, div: 32 }, 1000, 750, 672, 512],
    [{ kind: 'shortest', side: 512, div: 32 }, 600, 900, 512, 768],
    [{ kind: 'shortest', side: 512, div: 32 }, 20, 10, 1024, 512],
    // a thin strip: the long side is capped at twice the side instead of 25,568
    [{ kind: 'shortest', side: 512, div: 32 }, 2048, 41, 1024, 32],
  ] as const)('%o for %i × %i is %i × %i', (input, w, h, ew, eh) => {
    expect(inputSize(input, w, h)).toEqual({ w: ew, h: eh })
  })
})

describe('input tensor', () => {
  it('is planar R, G, B, composited on white, then normalised per channel', () => {
    const p = { width: 2, height: 1, data: Uint8ClampedArray.from([255, 0, 51, 255, 0, 0, 0, 0]) }
    const t = inputTensor(p, [0.5, 0.5, 0.5], [0.5, 1, 0.25])
    // pixel 0 is opaque (1, 0, 0.2); pixel 1 is transparent, so white
    expect(Array.from(t, (v) => Math.round(v * 1000) / 1000)).toEqual([1, 1, -0.5, 0.5, -1.2, 2])
  })
})

describe('output decoding', () => {
  it.each([
    ['minmax', [2, 4, 6], [0, 128, 255]],
    ['minmax', [3, 3, 3], [0, 0, 0]],
    ['logits', [0, -20, 20, 1], [128, 0, 255, 186]],
    ['alpha', [-0.5, 0.5, 1.7], [0, 128, 255]],
  ] as const)('%s %o', (kind, values, expected) => {
    expect(Array.from(decodeOutput(Float32Array.from(values), kind))).toEqual(expected)
  })
})

describe('dark background pass pieces', () => {
  it('border median reads the band, not the middle; brightening is gamma 0.5 with alpha kept', () => {
    const side = 100
    const p = px(side, side, [20, 20, 20, 255])
    for (let y = 30; y < 70; y++) for (let x = 30; x < 70; x++) p.data.set([250, 250, 250, 255], (y * side + x) * 4)
    expect(borderMedian(luminance(p), side)).toBeCloseTo(20 / 255, 2)
    const transparent = px(side, side, [0, 0, 0, 0])
    expect(borderMedian(luminance(transparent), side)).toBe(1)
    expect(Array.from(brightened(px(1, 1, [64, 0, 255, 77])).data)).toEqual([128, 0, 255, 77])
  })
})
