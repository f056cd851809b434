import { describe, expect, it } from 'vitest'
import { defaultHalftoneSettings as D } from '../../../halftone/settings'
import { barHeights, dragLevel, gammaHandleAt, levelsCurve, levelsOf, nearestHandle } from './levels'

describe('mask levels widget', () => {
  it.each([
    ['black', 200, { levelBlack: 200, levelWhite: 201, levelGamma: 1.2 }], // the white point makes room
    ['white', 10, { levelBlack: 9, levelWhite: 10, levelGamma: 1.2 }], // the black point makes room
    ['gamma', 30 + 165 * 0.5, { levelBlack: 30, levelWhite: 195, levelGamma: 1 }], // half way: gamma 1
    ['gamma', 30 + 165 * 0.25, { levelBlack: 30, levelWhite: 195, levelGamma: 2 }],
    ['gamma', 0, { levelBlack: 30, levelWhite: 195, levelGamma: 3 }], // r clamped to 0.03, gamma to 3
    ['gamma', 255, { levelBlack: 30, levelWhite: 195, levelGamma: 0.3 }], // r clamped to 0.97, gamma to 0.3
  ] as const)('dragging %s to %s', (handle, x, want) => {
    const s = dragLevel(D, handle, x)
    expect({ levelBlack: s.levelBlack, levelWhite: s.levelWhite, levelGamma: s.levelGamma }).toEqual(want)
  })

  it('places the gamma handle where the curve reaches one half and picks the nearest handle', () => {
    const l = levelsOf(D)
    const g = gammaHandleAt(l)
    expect(g).toBeCloseTo(30 + 165 * 0.5 ** 1.2, 9)
    const curve = levelsCurve({ ...l, black: 0, white: 255 }, 256)
    expect(curve[0]).toEqual([0, 0])
    expect(curve[255]).toEqual([255, 1])
    expect(curve[Math.round(g * (255 / 255))]![1]).toBeGreaterThan(0.45)
    expect(levelsCurve(l, 64)).toHaveLength(64)
    expect([nearestHandle(l, 10), nearestHandle(l, g + 3), nearestHandle(l, 250)]).toEqual(['black', 'gamma', 'white'])
  })

  it('draws bars as the square root of the count over the largest', () => {
    expect(barHeights([0, 25, 100])).toEqual([0, 0.5, 1])
    expect(barHeights([0, 0])).toEqual([0, 0])
  })
})
