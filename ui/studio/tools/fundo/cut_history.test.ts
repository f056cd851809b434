import { describe, expect, it } from 'vitest'
import { appendOps, appendStroke, EMPTY_RECIPE, type AiOp, type ColorOp, type CutRecipe } from '../../../cutout/recipe'
import { commitToHistory, currentRecipe, historyBytes, MAX_ENTRIES, redoLabel, startHistory, stepHistory, undoLabel, type CutHistory } from './cut_history'

const colour = (tolerance: number): ColorOp => ({ kind: 'color', hex: '#ffffff', seed: { x: 0, y: 0 }, tolerance, softness: 45, cleanup: 50, mode: 'connected' })
const stroke = { mode: 'erase' as const, size: 0.05, hardness: 0.7, opacity: 1, pts: [0.1, 0.1, 0.2, 0.2, 0.3, 0.3] }

describe('removal history', () => {
  it('coalesces a burst of one kind within 1400 ms and keeps the first label', () => {
    let h = commitToHistory(startHistory(), appendOps(EMPTY_RECIPE, [colour(25)]), 'Remover a cor #ffffff', null, 0)
    let r: CutRecipe = currentRecipe(h)
    for (let i = 0; i < 10; i++) {
      r = appendOps(EMPTY_RECIPE, [colour(26 + i)])
      h = commitToHistory(h, r, 'Ajustar a remoção da cor #ffffff', 'color', 1000 + i * 100)
    }
    expect(h.entries.map((e) => e.label)).toEqual(['Início', 'Remover a cor #ffffff', 'Ajustar a remoção da cor #ffffff'])
    expect(currentRecipe(h)).toBe(r)
    // another kind, or the same kind after the pause, makes a new entry
    h = commitToHistory(h, r, 'Refinar bordas', 'refine', 1950)
    h = commitToHistory(h, r, 'Refinar bordas', 'refine', 1950 + 1400)
    expect(h.entries.length).toBe(5)
  })

  it('undo and redo move the index, a new commit drops the redo tail, a step ends a burst', () => {
    const a = appendOps(EMPTY_RECIPE, [colour(25)])
    let h: CutHistory = commitToHistory(startHistory(), a, 'A', 'color', 0)
    h = stepHistory(h, -1)
    expect([currentRecipe(h), undoLabel(h), redoLabel(h)]).toEqual([EMPTY_RECIPE, null, 'A'])
    expect(stepHistory(h, -1)).toBe(h)
    h = stepHistory(h, 1)
    expect([currentRecipe(h), undoLabel(h), redoLabel(h)]).toEqual([a, 'A', null])
    h = commitToHistory(stepHistory(h, -1), a, 'B', 'color', 10)
    expect(h.entries.map((e) => e.label)).toEqual(['Início', 'B'])
  })

  it('drops the oldest entries beyond 80 and marks the history truncated', () => {
    let h = startHistory()
    let r = EMPTY_RECIPE
    for (let i = 1; i <= MAX_ENTRIES; i++) {
      r = appendStroke(r, stroke)
      h = commitToHistory(h, r, `s${i}`, null, i)
      expect(h.truncated).toBe(i === MAX_ENTRIES)
    }
    expect(h.entries.length).toBe(MAX_ENTRIES)
    expect(h.entries[0].label).toBe('s1')
    expect(h.index).toBe(MAX_ENTRIES - 1)
  })

  it('counts each shared operation or stroke once, AI masks by their bytes', () => {
    const ai: AiOp = { kind: 'ai', prob: new Uint8Array(1000), w: 40, h: 25, model: 'light', matting: false, decision: '' }
    const one = appendOps(EMPTY_RECIPE, [ai, colour(10)])
    const two = appendStroke(one, stroke)
    expect(historyBytes([{ recipe: one, label: '' }, { recipe: two, label: '' }])).toBe(1000 + 160 + 96 + 8 * 3)
  })

  it('bounds the memory: a history past 96 MiB keeps the newest entries', () => {
    let h = startHistory()
    for (let i = 0; i < 4; i++) {
      const ai: AiOp = { kind: 'ai', prob: new Uint8Array(30 * 1024 * 1024), w: 1, h: 1, model: 'light', matting: false, decision: '' }
      h = commitToHistory(h, appendOps(EMPTY_RECIPE, [ai]), `ai${i}`, null, i)
    }
    expect(h.truncated).toBe(true)
    expect(h.entries.map((e) => e.label)).toEqual(['ai1', 'ai2', 'ai3'])
  })
})
