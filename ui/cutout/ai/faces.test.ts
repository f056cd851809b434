import { describe, expect, it } from 'vitest'
import { decodeFaces, faceTensor } from './faces'

const boxes = (...b: number[][]) => Float32Array.from(b.flat())
const scores = (...s: number[]) => Float32Array.from(s.flatMap((v) => [1 - v, v]))

describe('face detector decoding', () => {
  it.each([
    // two 1 × 1 boxes shifted so that they overlap with IoU 0.35 / 0.25
    [0.35, 1],
    [0.25, 2],
  ])('two boxes overlapping with IoU %f give %i face(s)', (overlap, count) => {
    const shift = (1 - overlap) / (1 + overlap) // IoU of unit squares shifted by s is (1 − s) / (1 + s)
    const faces = decodeFaces(boxes([0, 0, 0.4, 0.4], [shift * 0.4, 0, 0.4 + shift * 0.4, 0.4]), scores(0.9, 0.95))
    expect(faces.length).toBe(count)
    expect(faces[0].score).toBeCloseTo(0.95)
  })

  it('keeps confident boxes, clamped, non-empty, strongest first', () => {
    const faces = decodeFaces(
      boxes([-0.1, 0.5, 0.2, 1.3], [0.5, 0.1, 0.7, 0.3], [0.6, 0.6, 0.6, 0.9], [0.8, 0.1, 0.9, 0.2]),
      scores(0.8, 0.99, 0.95, 0.69),
    )
    expect(faces.map((f) => [f.x0, f.y0, f.x1, f.y1].map((v) => Math.round(v * 10) / 10))).toEqual([[0.5, 0.1, 0.7, 0.3], [0, 0.5, 0.2, 1]])
  })
})

describe('face detector input', () => {
  it('maps the 0..255 composite to (v − 127) / 128, transparent pixels as white', () => {
    const t = faceTensor({ width: 2, height: 1, data: Uint8ClampedArray.from([255, 127, 0, 255, 10, 10, 10, 0]) })
    expect(Array.from(t, (v) => Math.round(v * 1e4) / 1e4)).toEqual([1, 1, 0, 1, -0.9922, 1])
  })
})
