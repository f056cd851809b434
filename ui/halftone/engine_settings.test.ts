// Runs against the wasm build (make test builds it first): the engine and the interface must read
// a stored record the same way, and the engine's resolution is what the panel shows.
import { describe, expect, it } from 'vitest'
import { loadEngine } from '../engine/module'
import { resolveHalftone } from './engine_settings'
import { applyHalftonePreset, halftonePresets } from './presets'
import { defaultHalftoneSettings as D, readStoredHalftoneSettings, type HalftoneSettings } from './settings'

// Node's file reading, without the Node type declarations the interface code must not see.
const fsModule: string = 'node:fs'
const { readFileSync } = (await import(fsModule)) as { readFileSync(path: URL): Uint8Array }
const wasmBinary = readFileSync(new URL('../../build/wasm/engine/engine.wasm', import.meta.url))
const engine = await loadEngine({ wasmBinary })

describe('halftone settings in the engine', () => {
  it('repairs stored records exactly as the interface does', () => {
    const stored: Record<string, unknown>[] = [
      { widthCm: 0, lpi: '35', shape: 'star' },
      { lpi: 0, angleDeg: 1e9, dotGain: -3, levelBlack: 40.5, levelWhite: 20 },
      { inkColor: 'AABBCC', shirtColor: '#fff', removeColor: '#12345g', dpi: 2400, processing: 'black' },
      { fadeMm: 25, gamma: 0.1, saturation: 9, tolerance: 1, removeBg: 'yes', cleanup: 'strong' },
    ]
    for (const record of stored) {
      const ui = readStoredHalftoneSettings(record)
      // The engine receives what the interface stores and sends, and also the raw record.
      expect(resolveHalftone(engine, ui, 30).settings).toEqual(ui)
      expect(resolveHalftone(engine, record as unknown as HalftoneSettings, 30).settings).toEqual(ui)
    }
  })

  it('keeps the same values for every preset', () => {
    for (const p of halftonePresets) {
      const s = applyHalftonePreset(D, p.id)
      expect(resolveHalftone(engine, s, 30).settings).toEqual(s)
    }
  })

  it('resolves the automatic choices shown in the panel', () => {
    const mono = { ...D, processing: 'mono' as const }
    expect(resolveHalftone(engine, mono, 30).bigDots).toBe('light') // white ink on the black shirt
    expect(resolveHalftone(engine, { ...mono, inkColor: '#000000', shirtColor: '#f3f3f1' }, 30).bigDots).toBe('dark')
    const r = resolveHalftone(engine, D, 30)
    expect(r).toMatchObject({ removeColor: '#000000', protection: 'normal' })
    expect(r.selective.fadeMm).toBe(6)
    expect(resolveHalftone(engine, { ...D, fadeMm: 20 }, 30).selective.fadeMm).toBeNull()
    expect(resolveHalftone(engine, { ...D, dpi: 600 }, 30).planKey).toBe(r.planKey)
    expect(resolveHalftone(engine, { ...D, levelWhite: 190 }, 30).planKey).not.toBe(r.planKey)
  })
})
