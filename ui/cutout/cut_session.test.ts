// The recorte worker's pictures on the real engine module: resident pictures render the same
// prepared recipe at their own sizes, a fourth evicts the one used least recently, and one-off renders
// and PNGs keep nothing.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import wasmUrl from '@engine-build/engine.wasm?url'
import { loadEngine } from '../engine/module'
import { prepareRecipe } from './cutout_engine'
import { cutoutPng, NOT_OPEN, openResident, renderOnce, renderResident } from './cut_session'
import { appendOps, EMPTY_RECIPE, type ColorOp } from './recipe'

const wasmBinary = readFileSync(new URL(`../..${wasmUrl}`, import.meta.url))

// A red square on white, w × h.
function logo(w: number, h: number) {
  const data = new Uint8Array(w * h * 4).fill(255)
  for (let y = h / 4; y < (3 * h) / 4; y++) for (let x = w / 4; x < (3 * w) / 4; x++) data.set([200, 20, 30, 255], (y * w + x) * 4)
  return { width: w, height: h, data }
}

const white: ColorOp = { kind: 'color', hex: '#ffffff', seed: { x: 0, y: 0 }, tolerance: 25, softness: 45, cleanup: 50, mode: 'connected' }
const alphaAt = (rgba: Uint8ClampedArray, w: number, x: number, y: number) => rgba[(y * w + x) * 4 + 3]

describe('recorte pictures', () => {
  it('renders one recipe on the picture and its half, evicts the least recently used of four, renders once', async () => {
    const m = await loadEngine({ wasmBinary })
    const call = prepareRecipe(appendOps(EMPTY_RECIPE, [white]))
    openResident(m, 'a', logo(64, 48))
    openResident(m, 'a:half', logo(32, 24))
    for (const [key, w, h] of [['a', 64, 48], ['a:half', 32, 24]] as const) {
      const rgba = renderResident(m, key, call)
      expect(rgba.length).toBe(w * h * 4)
      expect([alphaAt(rgba, w, 1, 1), alphaAt(rgba, w, w / 2, h / 2)]).toEqual([0, 255])
    }
    openResident(m, 'a:enhanced', logo(64, 48))
    expect(renderResident(m, 'a', call).length).toBe(64 * 48 * 4) // 'a:half' is now the least recently used
    openResident(m, 'b', logo(16, 16))
    expect(() => renderResident(m, 'a:half', call)).toThrow(NOT_OPEN)
    for (const [key, w, h] of [['a', 64, 48], ['a:enhanced', 64, 48], ['b', 16, 16]] as const) expect(renderResident(m, key, call).length).toBe(w * h * 4)

    const once = renderOnce(m, logo(40, 40), null, call)
    expect([alphaAt(once, 40, 0, 39), alphaAt(once, 40, 20, 20)]).toEqual([0, 255])
    const png = cutoutPng(m, logo(40, 40), null, call)
    const view = new DataView(png.buffer, png.byteOffset)
    expect([view.getUint32(16), view.getUint32(20)]).toEqual([40, 40]) // IHDR width, height
    expect(new TextDecoder().decode(png.subarray(0, png.length)).includes('pHYs')).toBe(false)
  })
})
