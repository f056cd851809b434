// Saved projects: reading and repairing stored documents, names, ids and pruning.
import { describe, expect, it } from 'vitest'
import { defaultHalftoneSettings } from '../../halftone/settings'
import { defaultVectoriseChoice } from '../../vector/settings'
import type { ArtworkState } from '../document/artwork'
import { DEFAULT_REFINE } from '../../cutout/recipe'
import { cutRecord, EMPTY_RECIPE } from '../tools/fundo_record'
import { halftoneRecord } from '../tools/halftone_record'
import { cropRecord } from '../tools/recorte_record'
import { recordOf } from '../tools/tool_record'
import { idsToPrune, newProjectId, projectName, readProjectDoc, readProjectRecord, sortEntries, storeArtworkState, type ProjectEntry } from './project_doc'

const goodState = {
  cfg: { ...defaultHalftoneSettings, widthCm: 30 },
  cut: {
    recipe: {
      ops: [{ kind: 'color', hex: '#ffffff', seed: { x: 0, y: 0 }, tolerance: 20, softness: 10, cleanup: 30, mode: 'connected' }],
      strokes: [],
      refine: DEFAULT_REFINE,
    },
    applied: true,
  },
  frame: { x: 0.1, y: 0.2, w: 0.5, h: 0.5 },
  ht: { applied: true, cfg: { ...defaultHalftoneSettings, lpi: 40 } },
}

// The tools' records of a read state, by their stored names.
const stored = (s: ArtworkState) => ({ cut: recordOf(s.records, cutRecord), frame: recordOf(s.records, cropRecord), ht: recordOf(s.records, halftoneRecord) })

describe('stored project documents', () => {
  it('keeps a good document and interns its recipe by content', () => {
    const a = readProjectDoc({ v: 1, name: '  logo  ', savedAt: 5, state: goodState })!
    const b = readProjectDoc(JSON.parse(JSON.stringify({ v: 1, name: 'x', savedAt: 6, state: goodState })))!
    expect(a.name).toBe('logo')
    expect(a.state.cfg.widthCm).toBe(30)
    expect(stored(a.state).frame).toEqual({ x: 0.1, y: 0.2, w: 0.5, h: 0.5 })
    expect(stored(a.state).cut.applied).toBe(true)
    expect(stored(a.state).cut.recipe).toBe(stored(b.state).cut.recipe) // same content, same instance after a reload
  })

  it('writes the state in the stored format it reads', () => {
    const a = readProjectDoc({ v: 1, name: 'logo', savedAt: 5, state: goodState })!
    expect(storeArtworkState(a.state)).toEqual(goodState)
    expect(readProjectDoc({ v: 1, name: 'logo', savedAt: 5, state: JSON.parse(JSON.stringify(storeArtworkState(a.state))) })).toEqual(a)
  })

  it.each([
    [{ v: 2, state: {} }, null],
    [{ v: 1 }, null],
    [{ v: 1, state: 'x' }, null],
  ])('refuses unusable documents %#', (doc, want) => expect(readProjectDoc(doc)).toBe(want))

  it('repairs every field it can', () => {
    const d = readProjectDoc({
      v: 1,
      name: '',
      savedAt: Number.NaN,
      state: {
        cfg: { widthCm: 5000, lpi: 1e9, dpi: 'x', unknown: 1 },
        cut: { recipe: { ops: 'no' }, applied: 'true' },
        frame: { x: 0.6, y: 0, w: 0.5, h: 0.5 },
        ht: { applied: 1, cfg: null },
      },
    })!
    expect(d.name).toBe('Projeto sem nome')
    expect(d.savedAt).toBe(0)
    expect(d.state.cfg.widthCm).toBeGreaterThan(0)
    expect(d.state.cfg.widthCm).toBeLessThanOrEqual(1000)
    expect(d.state.cfg.lpi).toBeLessThan(1e9)
    expect(d.state.cfg.dpi).toBe(defaultHalftoneSettings.dpi)
    expect('unknown' in d.state.cfg).toBe(false)
    expect(stored(d.state).cut).toEqual({ recipe: EMPTY_RECIPE, applied: false })
    expect(stored(d.state).frame).toBeNull()
    expect(stored(d.state).ht.applied).toBe(false)
  })

  it('reads a date no clock can show as 0, so the project lists and is pruned as the oldest', () => {
    for (const savedAt of [1e300, -9e15]) expect(readProjectDoc({ v: 1, name: 'x', savedAt, state: goodState })!.savedAt).toBe(0)
    expect(readProjectDoc({ v: 1, name: 'x', savedAt: 8.64e15, state: goodState })!.savedAt).toBe(8.64e15)
  })

  it('keeps the Vetorizar settings and source choice through their restore rules', () => {
    const vectorise = { settings: { kind: 'logo', quality: 'detailed', advanced: { maxColors: 12, layering: 'cutout' }, mono: { color: '#FFaa00', part: 'fill' }, smooth: 2 }, source: 'original' }
    const saved = JSON.parse(JSON.stringify({ v: 1, name: 'x', savedAt: 1, state: goodState, vectorise }))
    expect(readProjectDoc(saved)!.vectorise).toEqual(vectorise)
    const odd = { settings: { kind: 'vetor', quality: 'balanced', advanced: { maxColors: 900, smoothing: Number.NaN, corners: 61 }, mono: { color: 'red' }, smooth: 1.5 }, source: 'x' }
    expect(readProjectDoc({ v: 1, name: 'x', savedAt: 1, state: goodState, vectorise: odd })!.vectorise).toEqual({
      settings: { kind: 'auto', quality: 'balanced', advanced: { maxColors: 256, corners: 60 } },
      source: null,
    })
    // Saved before the settings were kept: the defaults.
    expect(readProjectDoc({ v: 1, name: 'x', savedAt: 1, state: goodState })!.vectorise).toEqual(defaultVectoriseChoice)
  })

  it('drops a recipe operation that holds a cycle or a value JSON cannot write, keeping the record', () => {
    const cyclic: Record<string, unknown> = { k: 'cor' }
    cyclic.self = cyclic
    const file = new Blob(['x'])
    for (const op of [cyclic, { k: 'cor', big: 10n }]) {
      const state = { ...goodState, cut: { recipe: { ops: [op], strokes: [], refine: {} }, applied: true } }
      const record = readProjectRecord({ id: 'p', doc: { v: 1, name: 'x', savedAt: 1, state }, file, fileName: 'a.png' })!
      expect(stored(record.doc.state).cut.recipe).toBe(EMPTY_RECIPE)
      expect(() => JSON.stringify(storeArtworkState(record.doc.state))).not.toThrow()
    }
  })
})

describe('names, ids and the list', () => {
  it('names projects with the Brazilian date', () => {
    expect(projectName('logo.png', new Date(2026, 11, 14, 10, 31))).toBe('logo · 14/12/2026 10:31')
    expect(projectName('   ', new Date(2026, 0, 2, 3, 4))).toBe('Projeto · 02/01/2026 03:04')
    expect(newProjectId(36 ** 3, () => 0.5)).toBe('p-1000-iiii')
  })

  it('lists the draft first, newest first, and prunes beyond the twelve newest', () => {
    const entries: ProjectEntry[] = Array.from({ length: 13 }, (_, i) => ({ id: `p${i}`, name: '', savedAt: i, auto: false }))
    entries.push({ id: 'autosave', name: '', savedAt: -1, auto: true })
    expect(sortEntries(entries).map((e) => e.id).slice(0, 3)).toEqual(['autosave', 'p12', 'p11'])
    expect(idsToPrune(entries)).toEqual(['p0'])
  })
})
