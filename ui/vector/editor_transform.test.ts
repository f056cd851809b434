// Object transforms on the stage: parsing the list, and no inverse (no pick, no division by zero)
// for a singular one.
import { describe, expect, it } from 'vitest'
import { apply, invert, parseTransform, type Matrix } from './editor_transform'

const close = (m: Matrix | null, e: number[]) => {
  expect(m).not.toBeNull()
  m!.forEach((v, i) => expect(v).toBeCloseTo(e[i], 9))
}

describe('object transforms', () => {
  it.each([
    [undefined, [1, 0, 0, 1, 0, 0]],
    ['translate(3 4)', [1, 0, 0, 1, 3, 4]],
    ['translate(3)', [1, 0, 0, 1, 3, 0]],
    ['scale(2,3)', [2, 0, 0, 3, 0, 0]],
    ['rotate(90)', [0, 1, -1, 0, 0, 0]],
    ['rotate(90 10 10)', [0, 1, -1, 0, 20, 0]],
    ['translate(10,0) scale(2)', [2, 0, 0, 2, 10, 0]],
    ['matrix(1 2 3 4 5 6)', [1, 2, 3, 4, 5, 6]],
    ['skewX(45)', [1, 0, 1, 1, 0, 0]],
  ])('reads %j', (text, m) => close(parseTransform(text), m))

  it.each(['scale(1', 'spin(3)', 'translate(1 2 3)', 'scale(x)'])('refuses %j', (text) => expect(parseTransform(text)).toBeNull())

  it('maps points back through the inverse, and gives none for singular transforms', () => {
    const m = parseTransform('translate(5 7) rotate(30) scale(2 0.5)')!
    const back = invert(m)!
    const [x, y] = apply(back, ...apply(m, 3, -4))
    expect(x).toBeCloseTo(3, 9)
    expect(y).toBeCloseTo(-4, 9)
    for (const text of ['scale(0)', 'scale(0 1)', 'matrix(1 2 2 4 0 0)', 'scale(1e-300)'])
      expect(invert(parseTransform(text)!), text).toBeNull()
  })
})
