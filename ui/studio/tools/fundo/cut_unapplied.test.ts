import { describe, expect, it } from 'vitest'
import { EMPTY_RECIPE } from '../../../cutout/recipe'
import { MAX_DRAFT_SEEDS, MAX_DRAFTS, readCutWork } from './cut_unapplied'

const op = { kind: 'color', hex: '#ffffff', seed: { x: 0.1, y: 0.1 }, tolerance: 30, softness: 45, mode: 'connected', cleanup: 50 }
const recipe = { ops: [op], strokes: [], refine: { smooth: 25, contract: 0, expand: 0, defringe: 60, strength: 50 } }
const draft = (hex: string, n = 1, source = 'pick') => ({ hex, source, seeds: Array.from({ length: n }, (_, i) => ({ x: i / (n + 1), y: 0.5 })) })

describe('stored removal work', () => {
  it.each([
    ['not an object', 'cut', null],
    ['an unusable recipe', { recipe: 7, use: true, draft: [] }, { recipe: EMPTY_RECIPE, use: true, declined: false, draft: [] }],
  ])('reads %s', (_name, stored, expected) => {
    expect(readCutWork(stored)).toEqual(expected)
  })

  it('keeps the recipe and the flags, and only drafts within their limits', () => {
    const drafts = [
      draft('#FF0000', 2),
      draft('red'),
      draft('#00ff00', MAX_DRAFT_SEEDS + 1),
      draft('#0000ff', 1, 'brush'),
      { hex: '#123456', source: 'wand', seeds: [{ x: Number.NaN, y: 0 }] },
      draft('#abcdef', 1, 'wand'),
      ...Array.from({ length: MAX_DRAFTS }, () => draft('#010101')),
    ]
    const w = readCutWork({ recipe, use: true, declined: true, draft: drafts })!
    expect(w.recipe.ops).toEqual([op])
    expect([w.use, w.declined]).toEqual([true, true])
    expect(w.draft.slice(0, 2)).toEqual([draft('#ff0000', 2), draft('#abcdef', 1, 'wand')])
    // the first 200 entries are read; the unusable ones among them are dropped
    expect(w.draft.length).toBe(MAX_DRAFTS - 4)
  })

  it('reads the same stored recipe as the same instance', () => {
    expect(readCutWork({ recipe })!.recipe).toBe(readCutWork({ recipe, use: true })!.recipe)
  })
})
