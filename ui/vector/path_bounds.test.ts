// Picking boxes of vector objects: every point the path can draw lies in its box (curves through
// their control points, smooth segments through the reflected ones, arcs through their grown
// ellipse), malformed data stops where drawing stops, and a record's box is read once.
import { describe, expect, it } from 'vitest'
import type { VectorObject } from './document'
import { IDENTITY, type Matrix } from './editor_transform'
import { boxMayHold, objectBox, pathBox } from './path_bounds'

const holds = (d: string, pts: [number, number][]) => {
  const b = pathBox(d)!
  for (const [x, y] of pts) {
    expect(x).toBeGreaterThanOrEqual(b[0] - 1e-9)
    expect(y).toBeGreaterThanOrEqual(b[1] - 1e-9)
    expect(x).toBeLessThanOrEqual(b[2] + 1e-9)
    expect(y).toBeLessThanOrEqual(b[3] + 1e-9)
  }
}

describe('path boxes', () => {
  it.each([
    ['M10 20 L30 5 Z', [10, 5, 30, 20]],
    ['m10 20 l20 -15 h5 v10 z m-1 -1 l1 1', [9, 5, 35, 20]],
    ['M0,0H-4V7', [-4, 0, 0, 7]],
    ['M1e1 .5 L-2.5e0-1', [-2.5, -1, 10, 0.5]],
    ['M0 0 10 10 20 0', [0, 0, 20, 10]],
    ['M0 0 C 0 -10 10 -10 10 0', [0, -10, 10, 0]],
    ['M0 0 L 10', [0, 0, 0, 0]],
    ['M0 0 L 5 5 X 100 100', [0, 0, 5, 5]],
  ])('%s', (d, box) => {
    expect(pathBox(d)).toEqual(box)
  })

  it('has no box without a point', () => {
    expect(pathBox('')).toBeNull()
    expect(pathBox('L 5 5')).toBeNull()
  })

  it('holds the curve points of smooth segments that reflect the previous control point', () => {
    // T reflects (5,-10) to (15,10): the second curve dips to y = 5 below the given points.
    holds('M0 0 Q 5 -10 10 0 T 20 0', [[15, 5], [5, -5]])
    // s reflects the cubic's second control point (10,-10) to (10,10): the curve passes y = 3.75.
    holds('M0 0 C 0 -10 10 -10 10 0 s 10 0 10 0', [[12.5, 3.75]])
  })

  it.each([
    // half circle of radius 10 above the chord
    ['M0 0 A 10 10 0 0 1 20 0', [[10, -10], [10, 10]]],
    // radii too small for the chord grow until the ellipse joins the ends
    ['M0 0 A 1 1 0 0 0 20 0', [[10, 10], [10, -10]]],
    // a thin rotated ellipse reaches far from its chord
    ['M0 0 a 100 1 30 1 1 0 10', [[0, 10], [-86, 55]]],
    // zero radius draws a straight line
    ['M0 0 A 0 5 0 0 1 20 0', [[20, 0]]],
  ] as [string, [number, number][]][])('arc %s', (d, pts) => holds(d, pts))
})

describe('picking boxes', () => {
  const square = { id: 'a', d: 'M0 0 H10 V10 H0 Z', fill: '#000000' } as VectorObject

  it('reads a record once and shares the box with every document holding it', () => {
    expect(objectBox(square)).toBe(objectBox(square))
    expect(objectBox({ ...square, d: 'M0 0 L1 1' })).toEqual([0, 0, 1, 1])
  })

  it.each([
    [IDENTITY, 0, 5, 5, true],
    [IDENTITY, 0, 11, 5, false],
    [IDENTITY, 1, 14, 5, true],
    [IDENTITY, 1, 16, 5, false],
    [[2, 0, 0, 2, 100, 0] as Matrix, 0, 119, 19, true],
    [[2, 0, 0, 2, 100, 0] as Matrix, 0, 9, 5, false],
    [[0, 1, -1, 0, 0, 0] as Matrix, 0, -5, 5, true],
    [[0, 1, -1, 0, 0, 0] as Matrix, 0, 5, 5, false],
  ])('transform %j, stroke %d, point (%d, %d): %s', (m, pad, x, y, inside) => {
    expect(boxMayHold(square, m, pad, x, y)).toBe(inside)
  })
})
