// The refined matte through the real engine module, against the renderer of the same recipe.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import wasmUrl from '@engine-build/engine.wasm?url'
import { loadEngine } from '../engine/module'
import { closeCutPicture, openCutPicture, renderCut } from './cutout_engine'
import { computeMatte } from './matte_engine'
import { EMPTY_RECIPE, type AiOp, type CutRecipe } from './recipe'

const wasmBinary = readFileSync(new URL(`../..${wasmUrl}`, import.meta.url))

// A dark red disc on white (w × h) and a model's coarse answer for it (16 × 16, soft edge).
function scene(w: number, h: number) {
  const data = new Uint8Array(w * h * 4).fill(255)
  const inside = (x: number, y: number) => Math.hypot(x - w / 2, y - h / 2) <= w / 4
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      let n = 0
      for (let s = 0; s < 16; s++) n += inside(x + ((s % 4) + 0.5) / 4, y + (Math.floor(s / 4) + 0.5) / 4) ? 1 : 0
      const a = n / 16
      data.set([Math.round(150 * a + 255 * (1 - a)), Math.round(30 * a + 255 * (1 - a)), Math.round(40 * a + 255 * (1 - a)), 255], (y * w + x) * 4)
    }
  const prob = new Uint8Array(16 * 16)
  for (let y = 0; y < 16; y++)
    for (let x = 0; x < 16; x++) prob[y * 16 + x] = Math.round(255 * Math.min(1, Math.max(0, (w / 4 + w / 16 - Math.hypot(((x + 0.5) * w) / 16 - w / 2, ((y + 0.5) * h) / 16 - h / 2)) / (w / 8))))
  const op: AiOp = { kind: 'ai', prob, w: 16, h: 16, model: 'general', matting: true, decision: '' }
  return { image: { width: w, height: h, data }, op }
}

describe('refined matte', () => {
  it('gives the alpha the renderer cuts with, and corrected colours for the edge', async () => {
    const m = await loadEngine({ wasmBinary })
    const { image, op } = scene(96, 80)
    const matte = computeMatte(m, image, null, op, 50)
    expect(matte.stats.fallback).toBe(false)
    expect(matte.band!.length).toBe(matte.stats.refined)
    expect(matte.rgb!.length).toBe(3 * matte.stats.refined)
    expect(matte.stats.refined).toBeGreaterThan(50)
    // The corrected edge colours are the disc's red, not the pink of the raw mix.
    let raw = 0
    let fixed = 0
    for (let i = 0; i < matte.band!.length; i++) {
      raw += Math.abs(image.data[4 * matte.band![i] + 1] - 30)
      fixed += Math.abs(matte.rgb![3 * i + 1] - 30)
    }
    expect(fixed / matte.band!.length).toBeLessThan(4)
    expect(fixed).toBeLessThan(raw / 10)

    const recipe: CutRecipe = { ...EMPTY_RECIPE, ops: [op], refine: { ...EMPTY_RECIPE.refine, smooth: 0 } }
    const p = openCutPicture(m, image)
    const rgba = renderCut(m, p, recipe)
    closeCutPicture(m, p)
    expect(Uint8Array.from({ length: 96 * 80 }, (_, i) => rgba[4 * i + 3])).toEqual(matte.alpha)

    const plain = computeMatte(m, image, null, { ...op, matting: false }, 50)
    expect(plain.band).toBeNull()
    const opaque = computeMatte(m, image, null, { ...op, prob: new Uint8Array(256).fill(255) }, 50)
    expect(opaque.stats.fallback).toBe(true)
    expect(opaque.band).toBeNull()
  })

  it('refuses a mask of the wrong size with the user\'s line', async () => {
    const m = await loadEngine({ wasmBinary })
    const { image, op } = scene(32, 32)
    expect(() => computeMatte(m, image, null, { ...op, prob: new Uint8Array(10) }, 50)).toThrow('Máscara da IA inválida.')
  })
})
