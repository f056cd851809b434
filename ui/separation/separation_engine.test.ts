// Runs against the wasm build: the calls the separation worker and the film export make.
import { describe, expect, it } from 'vitest'
import { loadEngine } from '../engine/module'
import { readFilmSettings, readSeparationDoc, DEFAULT_FILM_SETTINGS } from './records'
import {
  analysePalette,
  colorName,
  compositePreview,
  createSeparation,
  editSeparation,
  exportFilms,
  inspectFilms,
  separate,
  vectorLayers,
} from './separation_engine'

const fsModule: string = 'node:fs'
const { readFileSync } = (await import(fsModule)) as { readFileSync(path: URL): Uint8Array }
const engine = await loadEngine({ wasmBinary: readFileSync(new URL('../../build/wasm/engine/engine.wasm', import.meta.url)) })

/** 120 × 80: a red disc and a blue bar on transparency. */
function logo() {
  const w = 120, h = 80
  const data = new Uint8Array(w * h * 4)
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4
      if ((x - 35) ** 2 + (y - 40) ** 2 < 25 ** 2) data.set([220, 30, 30, 255], i)
      else if (x > 70 && x < 110 && y > 20 && y < 60) data.set([20, 50, 200, 255], i)
    }
  return { data, w, h }
}

describe('separation engine calls', () => {
  it('analyses the palette, builds the document and separates it into masks', () => {
    const image = logo()
    const palette = analysePalette(engine, image, null)!
    expect(palette.want).toBe(2)
    expect(palette.clusters.map((c) => c.hex).sort()).toEqual(['#1432c8', '#dc1e1e'])
    const doc = createSeparation(engine, 'spot', palette.clusters.map((c) => c.hex))
    expect(doc.channels.map((c) => c.name).sort()).toEqual(['Azul', 'Vermelho'])
    const withBase = { ...doc, white: { ...doc.white, enabled: true } }
    const r = separate(engine, image, withBase, 0.5)
    expect(r.masks).toHaveLength(2)
    expect(r.base).not.toBeNull()
    const red = doc.channels.findIndex((c) => c.name === 'Vermelho')
    expect(r.masks[red][40 * 120 + 35]).toBe(255)
    expect(r.masks[red][40 * 120 + 90]).toBe(0)
    expect(r.summary.coverage[red]).toBeGreaterThan(0.5)
    const preview = compositePreview(engine, image, doc, 0.5, { fabric: '#000000', showBase: false, onlyChannel: null })
    expect(Array.from(preview.subarray((40 * 120 + 35) * 4, (40 * 120 + 35) * 4 + 4))).toEqual([220, 30, 30, 255])
    expect(Array.from(preview.subarray(0, 4))).toEqual([0, 0, 0, 255])
  })

  it('answers null for an image without visible pixels', () => {
    expect(analysePalette(engine, { data: new Uint8Array(16), w: 2, h: 2 }, null)).toBeNull()
  })

  it('names colours and edits the document with the engine operations', () => {
    expect(colorName(engine, '#00465a')).toBe('Azul-petróleo')
    const doc = createSeparation(engine, 'spot', ['#ff0000', '#0000ff'])
    const split = editSeparation(engine, doc, { type: 'split', id: 'c1' })
    expect(split.channels.map((c) => c.name)).toEqual(['Vermelho', 'Vermelho (parte)', 'Azul'])
    expect(editSeparation(engine, split, { type: 'merge', into: 'c3', from: 'zz' })).toEqual(split)
    expect(editSeparation(engine, doc, { type: 'recolor', id: 'c2', color: '#ABCDEF' }).channels[1].color).toBe('#abcdef')
  })

  it('inspects and writes the films as a ZIP with the manifest', () => {
    const image = logo()
    const doc = createSeparation(engine, 'cmyk', [])
    const settings = { ...DEFAULT_FILM_SETTINGS, artWidthMm: 60, artHeightMm: 40, dpi: 300 as const, marginMm: 10 }
    const inspection = inspectFilms(engine, doc, settings, {
      coverage: [0.1, 0.1, 0.1, 0.1], graded: [], thinShare: [], baseVanished: 0, partialAlpha: false, darkFabric: false,
    })
    expect(inspection.geometry.filmW).toBe(709 + 2 * 118)
    expect(inspection.findings.map((f) => f.code)).toEqual(['lpi', 'lpi', 'lpi', 'lpi', 'cmyk', 'margin', 'align'])
    const date = { year: 2026, month: 1, day: 2, hours: 3, minutes: 4, seconds: 5 }
    const files = exportFilms(engine, image, {
      doc, settings, fileColor: 'bilevel', artName: 'Logo Água', only: null, fabric: '#ffffff', createdAt: '2026-01-02T03:04:05Z', date,
    })
    expect(files.summary.zipName).toBe('logo-agua-separacao-4-canais.zip')
    expect(files.summary.films.map((f) => f.file)).toEqual(['01-ciano.png', '02-magenta.png', '03-amarelo.png', '04-preto.png'])
    expect(Array.from(files.bytes.subarray(0, 4))).toEqual([0x50, 0x4b, 0x03, 0x04])
    const text = new TextDecoder().decode(files.bytes)
    expect(text).toContain('manifesto.json')
    expect(text).toContain('"metodo": "CMYK aproximado (sem perfil ICC)"')
    const one = exportFilms(engine, image, {
      doc, settings, fileColor: 'gray', artName: 'x', only: 3, fabric: '#ffffff', createdAt: '', date,
    })
    expect(one.summary.films).toHaveLength(1)
    expect(one.summary.fileName).toBe('x-04-preto.png')
    expect(one.summary.message).toBe('Fotolito baixado: Preto — 945 × 708 px, 300 DPI, escala de cinza, positivo.')
    expect(Array.from(one.bytes.subarray(1, 4))).toEqual([0x50, 0x4e, 0x47])
  })

  it('traces every channel into a vector layer of the same viewBox', () => {
    const image = logo()
    const doc = createSeparation(engine, 'spot', ['#dc1e1e', '#1432c8'])
    const r = vectorLayers(engine, image, { doc, mmPerPx: 0.5, widthMm: 60, heightMm: 40, artName: 'Logo', zip: true })
    expect(r.layers.map((l) => l.viewBox)).toEqual(['0 0 120 80', '0 0 120 80'])
    expect(r.layers.every((l) => l.svg !== null && l.svg.includes('width="60mm"'))).toBe(true)
    expect(r.zipName).toBe('logo-camadas-vetoriais-2.zip')
    expect(Array.from(r.zip.subarray(0, 2))).toEqual([0x50, 0x4b])
  })

  it('refuses records that are not ones', () => {
    expect(readSeparationDoc({ mode: 'spot' })).toBeNull()
    expect(readFilmSettings({ ...DEFAULT_FILM_SETTINGS, dpi: 500 })).toBeNull()
    expect(readFilmSettings(DEFAULT_FILM_SETTINGS)).toEqual(DEFAULT_FILM_SETTINGS)
  })
})
