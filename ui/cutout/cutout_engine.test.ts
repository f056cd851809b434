// The real engine module (wasm build) through the calls the worker and the page make.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import wasmUrl from '@engine-build/engine.wasm?url'
import { loadEngine } from '../engine/module'
import { closeCutPicture, detectBorderColour, draftPreview, enhancePicture, flatCut, openCutPicture, renderCut } from './cutout_engine'
import { appendOps, appendStroke, EMPTY_RECIPE, setEnhance, setRefine, type ColorOp } from './recipe'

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

  it('renders an enhanced recipe on the picture as the recipe without enhancement on the denoised picture', async () => {
    // the studio keeps the denoised picture resident and renders there without denoising again
    const m = await loadEngine({ wasmBinary })
    const image = logo(96, 64)
    let seed = 7
    for (let i = 0; i < image.data.length; i++) {
      if (i % 4 === 3) continue
      seed = (seed * 1103515245 + 12345) >>> 0
      image.data[i] = Math.max(0, Math.min(255, image.data[i] + ((seed >>> 24) % 41) - 20))
    }
    const op: ColorOp = { kind: 'color', hex: '#f0f0f0', seed: { x: 0.02, y: 0.02 }, tolerance: 25, softness: 45, cleanup: 50, mode: 'connected' }
    let recipe = appendOps(EMPTY_RECIPE, [op])
    recipe = appendStroke(recipe, { mode: 'erase', size: 0.1, hardness: 0.7, opacity: 1, pts: [0.3, 0.3, 0.4, 0.5] })
    recipe = appendStroke(recipe, { mode: 'restore', size: 0.1, hardness: 0.7, opacity: 1, pts: [0.1, 0.1, 0.2, 0.1] })
    recipe = setRefine(recipe, { smooth: 40, contract: 2 })
    const enhance = { denoise: 60, contrast: true }
    const direct = renderCut(m, openCutPicture(m, image), setEnhance(recipe, enhance))
    const denoised = { width: image.width, height: image.height, data: enhancePicture(m, image, enhance) }
    expect(renderCut(m, openCutPicture(m, denoised), recipe)).toEqual(direct)
    expect(denoised.data).not.toEqual(new Uint8ClampedArray(image.data))
  })
})
