// The gang sheet's engine calls against the real wasm module, and the records' readers.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import wasmUrl from '@engine-build/engine.wasm?url'
import { EngineError } from '../engine/engine'
import { loadEngine } from '../engine/module'
import { analyseArt, arrangeSheet, checkSheet, exportSheet, optimiseSheet, sheetSignature } from './gang_engine'
import { DEFAULT_ROLL, readArt, readItem, readList, readPlacement, readRoll, type GangArt, type GangItem } from './records'

const wasmBinary = readFileSync(new URL(`../..${wasmUrl}`, import.meta.url))

// A `size` px square: a disc, or a ring when `hole` > 0 (radii as shares of the half side).
function ring(size: number, hole: number): Uint8Array {
  const data = new Uint8Array(size * size * 4)
  const c = size / 2
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      const d = Math.hypot(x + 0.5 - c, y + 0.5 - c) / c
      if (d <= 1 && d >= hole) data.set([200, 40, 90, 255], (y * size + x) * 4)
    }
  return data
}

const item = (id: string, artId: string, w: number, qty: number): GangItem => ({
  id, artId, name: id, widthMm: w, heightMm: w, lockAspect: true, qty, allowRotate: true, trim: false,
})

describe('gang sheet engine', () => {
  it('nests discs inside a ring and writes the roll at its DPI', async () => {
    const m = await loadEngine({ wasmBinary })
    const art = (id: string, pixels: Uint8Array, size: number): GangArt => ({
      id, name: id, origin: 'arquivo', kind: 'raster', fileDpi: null, ...analyseArt(m, pixels, size, size, false),
    })
    const ringPx = ring(200, 0.7)
    const discPx = ring(60, 0)
    const arts = [art('a1', ringPx, 200), art('a2', discPx, 60)]
    expect(arts[0].alphaBox).toEqual({ x: 0, y: 0, w: 200, h: 200 })
    expect(arts[0].mask?.width).toBe(200)
    const items = [item('g1', 'a1', 500, 1), item('g2', 'a2', 80, 5)] // no room beside the ring: only its hole
    const arranged = arrangeSheet(m, items, DEFAULT_ROLL, arts)
    expect(arranged.report.method).toBe('contorno')
    expect(arranged.layout.placements).toHaveLength(6)
    expect(arranged.layout.sig).toBe(sheetSignature(m, items, DEFAULT_ROLL))

    const a = optimiseSheet(m, items, DEFAULT_ROLL, arts, { attempts: 6, budgetMs: 0 })
    const b = optimiseSheet(m, items, DEFAULT_ROLL, arts, { attempts: 6, budgetMs: 0 })
    expect(a).toEqual(b)
    expect(a.report.candidates.map((c) => c.id)).toEqual(['convencional', 'atual', 'otimizado'])

    const check = checkSheet(m, a.layout.placements, items, DEFAULT_ROLL, arts)
    expect(check.problems).toEqual([])
    expect(check.lengthMm).toBeLessThan(check.stats.usableWidthMm ?? 0)

    const roll = { ...DEFAULT_ROLL, dpi: 100 }
    const out = exportSheet(
      m,
      { placements: a.layout.placements, items, arts, roll, sheetLengthMm: check.lengthMm, area: 'usable' },
      [{ id: 'a1', rgba: ringPx, width: 200, height: 200 }, { id: 'a2', rgba: discPx, width: 60, height: 60 }],
    )
    expect(out.info.zip).toBe(false)
    expect(out.info.parts[0].widthPx).toBe(2244) // 570 mm at 100 DPI
    const view = new DataView(out.bytes.buffer, out.bytes.byteOffset)
    expect(view.getUint32(16)).toBe(2244)
    expect(new TextDecoder().decode(out.bytes.subarray(37, 41))).toBe('pHYs')
    expect(view.getUint32(41)).toBe(3937) // 100 DPI in pixels per metre
  })

  it('refuses an incomplete sheet with the Portuguese message', async () => {
    const m = await loadEngine({ wasmBinary })
    const items = [item('g1', 'a1', 50, 3)]
    expect(() =>
      exportSheet(m, { placements: [], items, arts: [], roll: DEFAULT_ROLL, sheetLengthMm: 100, area: 'usable' }, []),
    ).toThrow(new EngineError('distribuição incompleta ou desatualizada: “g1” 0 de 3'))
  })
})

describe('gang sheet records', () => {
  it('repairs the roll field by field and skips unreadable entries', () => {
    expect(readRoll({ mediaWidthMm: 300, gapXMm: -1, dpi: 299.6, preset: 'x', maxLengthMm: 5 })).toEqual({
      ...DEFAULT_ROLL, mediaWidthMm: 300, dpi: 300,
    })
    expect(readList([{ id: 'g1', artId: 'a1', widthMm: 10, heightMm: 5, qty: 2.5 }, { id: '' }, 3], readItem, 500)).toEqual([
      { id: 'g1', artId: 'a1', name: '', widthMm: 10, heightMm: 5, lockAspect: true, qty: 1, allowRotate: true, trim: false },
    ])
    expect(readPlacement({ itemId: 'g1', index: 0, xMm: 1, yMm: 2, wMm: 3, hMm: 4, rotated: true })).toMatchObject({ key: 'g1#0', rot: 90 })
    expect(readPlacement({ itemId: 'g1', index: -1, xMm: 1, yMm: 2, wMm: 3, hMm: 4 })).toBeNull()
    expect(readArt({ id: 'a1', kind: 'raster', pxW: 4, pxH: 2, mask: { width: 4, height: 2, cells: 'f' } })?.mask).toBeNull()
  })
})
