import { describe, expect, it } from 'vitest'
import { draftsToOps, DEFAULT_COLOR_SETTINGS } from './colour_removal'
import { appendOps, appendStroke, EMPTY_RECIPE, maskKey, refinedKey, setEnhance, setRefine, type ColorOp } from './recipe'
import { readCutRecipe } from './recipe_read'

const white: ColorOp = { kind: 'color', hex: '#ffffff', seed: { x: 0, y: 0 }, tolerance: 25, softness: 45, cleanup: 50, mode: 'connected' }

describe('recipe operations', () => {
  it('return the same recipe when nothing changes and a new frozen one otherwise', () => {
    expect(setRefine(EMPTY_RECIPE, { smooth: 25 })).toBe(EMPTY_RECIPE)
    expect(setEnhance(EMPTY_RECIPE, null)).toBe(EMPTY_RECIPE)
    const r = appendOps(EMPTY_RECIPE, [white])
    expect(r).not.toBe(EMPTY_RECIPE)
    expect(Object.isFrozen(r) && Object.isFrozen(r.ops)).toBe(true)
    const e = setEnhance(r, { denoise: 50, contrast: false })
    expect(setEnhance(e, { denoise: 50, contrast: false })).toBe(e)
    expect(setEnhance(e, null)).not.toHaveProperty('enhance')
  })

  it('key masks by the identity of operations, never by their content', () => {
    const a = appendOps(EMPTY_RECIPE, [white])
    const b = appendOps(EMPTY_RECIPE, [{ ...white }])
    expect(maskKey(a)).not.toBe(maskKey(b))
    const stroked = appendStroke(a, { mode: 'erase', size: 0.1, hardness: 0.5, opacity: 1, pts: [0.5, 0.5] })
    expect(refinedKey(stroked)).toBe(refinedKey(a)) // a stroke reuses the refined mask
    expect(refinedKey(setRefine(a, { smooth: 40 }))).not.toBe(refinedKey(a))
    expect(maskKey(setRefine(a, { strength: 80 }))).toBe(maskKey(a)) // strength counts only with AI masks
  })
})

describe('readCutRecipe', () => {
  it('drops colour operations whose colour is not #rrggbb instead of reading them as black', () => {
    const r = readCutRecipe({
      ops: [{ ...white, hex: '#FFFFFF' }, { ...white, hex: 'preto' }, { ...white, hex: undefined }, { kind: 'ai', w: 2, h: 2, prob: new Uint8Array(3), model: 'light' }],
      strokes: [{ mode: 'erase', size: 0.1, hardness: 2, opacity: 1, pts: [0.1, 0.2] }, { mode: 'pintar', pts: [0, 0] }],
      refine: { smooth: 500, defringe: 80 },
    })
    expect(r?.ops).toEqual([{ ...white, hex: '#ffffff' }])
    expect(r?.strokes).toHaveLength(1)
    expect(r?.strokes[0].hardness).toBe(1)
    expect(r?.refine).toEqual({ smooth: 100, contract: 0, expand: 0, defringe: 80, strength: 50 })
  })

  it('gives the empty recipe for nothing usable and null for what is not a recipe', () => {
    expect(readCutRecipe({ ops: [{ kind: 'color', hex: 'x' }], strokes: [] })).toBe(EMPTY_RECIPE)
    expect(readCutRecipe('receita')).toBeNull()
    expect(readCutRecipe({ ops: {} })).toBeNull()
  })

  it('keeps valid AI masks and enhancement', () => {
    const ai = { kind: 'ai', w: 2, h: 2, prob: new Uint8Array(4), model: 'portrait', matting: true, decision: 'x', face: { x0: 0.1, y0: 0.1, x1: 0.3, y1: 0.4, score: 0.9 } }
    const r = readCutRecipe({ ops: [ai], strokes: [], refine: null, enhance: { denoise: 30, contrast: true } })
    expect(r?.ops[0]).toMatchObject({ kind: 'ai', model: 'portrait', matting: true })
    expect(r?.enhance).toEqual({ denoise: 30, contrast: true })
  })
})

describe('draftsToOps', () => {
  it('keeps several seeds only in connected mode', () => {
    const drafts = [{ hex: '#ffffff', seeds: [{ x: 0.1, y: 0.1 }, { x: 0.9, y: 0.9 }], source: 'pick' as const }]
    expect(draftsToOps(drafts, DEFAULT_COLOR_SETTINGS)[0]).toMatchObject({ seed: { x: 0.1, y: 0.1 }, seeds: drafts[0].seeds, mode: 'connected' })
    expect(draftsToOps(drafts, { ...DEFAULT_COLOR_SETTINGS, mode: 'global' })[0]).not.toHaveProperty('seeds')
  })
})
