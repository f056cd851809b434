// The real engine module (wasm build) through the calls the worker and the page make.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import wasmUrl from '@engine-build/engine.wasm?url'
import { loadEngine } from '../engine/module'
import { closeCutPicture, detectBorderColour, draftPreview, enhancePicture, flatCut, openCutPicture, renderCut } from './cutout_engine'
import { appendOps, EMPTY_RECIPE, type ColorOp } from './recipe'

const wasmBinary = readFileSync(new URL(`../..${wasmUrl}`, import.meta.url))

// A red square on white, w × h.
function logo(w: number, h: number) {
  const data = new Uint8Array(w * h * 4).fill(255)
  for (let y = h / 4; y < (3 * h) / 4; y++)
    for (let x = w / 4; x < (3 * w) / 4; x++) data.set([200, 20, 30, 255], (y * w + x) * 4)
  return { width: w, height: h, data }
}

describe('cut-out engine calls', () => {
  it('detects the border, renders a colour removal and previews a draft', async () => {
    const m = await loadEngine({ wasmBinary })
    const image = logo(64, 48)
    const border = detectBorderColour(m, image)
    expect(border).toMatchObject({ hex: '#ffffff', tolerance: 25, confidence: 1 })
    expect(border?.seeds).toHaveLength(8)

    const op: ColorOp = { kind: 'color', hex: '#ffffff', seed: border!.seeds[0], tolerance: 25, softness: 45, cleanup: 50, mode: 'connected' }
    const p = openCutPicture(m, image)
    const preview = draftPreview(m, p, EMPTY_RECIPE, [op])
    expect(preview.share).toBe(75)
    expect(preview.mask[0]).toBe(255)
    const rgba = renderCut(m, p, appendOps(EMPTY_RECIPE, [op]))
    expect(rgba.length).toBe(64 * 48 * 4)
    expect(rgba[3]).toBe(0)
    expect([...rgba.slice((24 * 64 + 32) * 4, (24 * 64 + 32) * 4 + 4)]).toEqual([200, 20, 30, 255])
    const flat = flatCut(m, image)
    expect(flat.flat).toBe(true)
    expect(flat.cut?.removedShare).toBeCloseTo(0.75, 2)
    expect(flat.cut?.op).toMatchObject({ kind: 'color', hex: '#ffffff', softness: 15, cleanup: 40, mode: 'connected' })
    expect(enhancePicture(m, image, { denoise: 0, contrast: false })).toEqual(new Uint8ClampedArray(image.data))
    closeCutPicture(m, p)
    expect(() => renderCut(m, p, EMPTY_RECIPE)).toThrow('Imagem do recorte não encontrada.')
  })
})
