// Runs against the wasm build: the print PNG and SVG the export panel writes, straight from the
// engine calls the plan worker makes.
import { describe, expect, it } from 'vitest'
import { loadEngine } from '../engine/module'
import { exportSizeIn, planSvgIn, printPngIn, TOO_MANY_DOTS } from './plan_engine'
import { defaultHalftoneSettings as D, type HalftoneSettings } from './settings'

const fsModule: string = 'node:fs'
const { readFileSync } = (await import(fsModule)) as { readFileSync(path: URL): Uint8Array }
const engine = await loadEngine({ wasmBinary: readFileSync(new URL('../../build/wasm/engine/engine.wasm', import.meta.url)) })

/** w × h: the left half opaque red, the right half transparent. */
function halfRed(w: number, h: number) {
  const data = new Uint8Array(w * h * 4)
  for (let y = 0; y < h; y++) for (let x = 0; x < w / 2; x++) data.set([220, 40, 30, 255], (y * w + x) * 4)
  return { width: w, height: h, data: data.buffer }
}

const input = (cfg: Partial<HalftoneSettings>, heightCm: number, analysis: ReturnType<typeof halfRed> | null = null) => ({
  source: halfRed(200, 100),
  analysis,
  settings: JSON.stringify({ ...D, ...cfg }),
  heightCm,
})

/** The chunks of a PNG as [type, data]. */
function chunks(png: Uint8Array): [string, Uint8Array][] {
  const out: [string, Uint8Array][] = []
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength)
  for (let at = 8; at + 12 <= png.length; ) {
    const len = view.getUint32(at)
    out.push([String.fromCharCode(...png.subarray(at + 4, at + 8)), png.subarray(at + 8, at + 8 + len)])
    at += 12 + len
  }
  return out
}

describe('print files of a plan', () => {
  it('writes the artwork itself at its print size with the DPI, lowering the DPI to the budget', () => {
    const r = printPngIn(engine, input({ widthCm: 10, processing: 'original' }, 5, halfRed(1000, 500)), 300)
    expect(r.size).toEqual({ dpi: 300, limited: false, widthPx: 1181, heightPx: 591 })
    expect(r.plan).toMatchObject({ kind: 'original', dotCount: 0, analysis: { w: 1000, h: 500 } })
    const c = chunks(r.png)
    expect(c.map(([t]) => t).slice(0, 2)).toEqual(['IHDR', 'pHYs'])
    const ihdr = new DataView(c[0][1].buffer, c[0][1].byteOffset)
    expect([ihdr.getUint32(0), ihdr.getUint32(4)]).toEqual([1181, 591])
    const phys = new DataView(c[1][1].buffer, c[1][1].byteOffset)
    expect([phys.getUint32(0), phys.getUint32(4), c[1][1][8]]).toEqual([11811, 11811, 1])
    expect(c.at(-1)![0]).toBe('IEND')

    expect(exportSizeIn(engine, 25, 31.25, 600)).toEqual({ dpi: 372, limited: true, widthPx: 3661, heightPx: 4577 })
    expect(exportSizeIn(engine, 25, 31.25, 300)).toEqual({ dpi: 300, limited: false, widthPx: 2953, heightPx: 3691 })
    // The desktop window is not held to the browser's budget: the asked DPI, up to 1200.
    expect(exportSizeIn(engine, 25, 31.25, 600, true)).toEqual({ dpi: 600, limited: false, widthPx: 5906, heightPx: 7382 })
  })

  it('writes a dot SVG in centimetres and refuses one with too many dots', () => {
    const mono = input({ widthCm: 10, processing: 'mono', inkColor: '#112233', lpi: 20 }, 5)
    const r = planSvgIn(engine, mono, 700_000)
    expect(r.hybrid).toBe(false)
    expect(r.svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg" width="10cm" height="5cm" viewBox="0 0 1000 500">')).toBe(true)
    expect(r.svg).toContain('fill="#112233"')
    expect(r.plan.dotCount).toBeGreaterThan(0)
    expect(() => planSvgIn(engine, mono, r.plan.dotCount - 1)).toThrow(TOO_MANY_DOTS)
    // Sources and plans are freed after each call, refusals included: the next call starts clean.
    expect(planSvgIn(engine, mono, 700_000).svg).toBe(r.svg)
  })
})
