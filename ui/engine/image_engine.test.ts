// Runs against the wasm build: SVG files open through the engine's import and are drawn from the
// sanitised document only; the engine's whole-file rule refuses cut files; what the browser's
// decoder is asked for, by format, size and engine.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { decodeSvgFile, decoderAsk } from './image_engine'
import { callEngine, EngineError, withBytes } from './engine'
import { loadEngine } from './module'

const engine = await loadEngine({ wasmBinary: readFileSync(new URL('../../build/wasm/engine/engine.wasm', import.meta.url)) })
const svgFile = (text: string) => new Blob([text], { type: 'image/svg+xml' })

function pixel(image: Awaited<ReturnType<typeof decodeSvgFile>>, x: number, y: number): number[] {
  const data = new Uint8Array(image.levels[0].data)
  const i = (y * image.width + x) * 4
  return [...data.subarray(i, i + 4)]
}

describe('SVG files through the engine', () => {
  it('opens a viewBox-only file at its view box size, drawn from the sanitised paths', async () => {
    const image = await decodeSvgFile(
      engine,
      svgFile('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 200"><path fill="#ff0000" d="M0 0H200V200H0Z"/>' +
        '<image href="data:image/png;base64,AAAA" width="400" height="200"/></svg>'),
      2048,
    )
    expect(image.native).toEqual({ w: 400, h: 200 })
    expect([image.width, image.height]).toEqual([400, 200])
    expect(pixel(image, 50, 100)).toEqual([255, 0, 0, 255])
    expect(pixel(image, 300, 100)[3]).toBe(0) // the embedded image was dropped, not drawn
  })

  it('takes the native size from width and height, and reduces a large one to the working side', async () => {
    const image = await decodeSvgFile(
      engine,
      svgFile('<svg xmlns="http://www.w3.org/2000/svg" width="100cm" height="50cm" viewBox="0 0 10 5"><circle r="2" cx="5" cy="2.5"/></svg>'),
      2048,
    )
    expect(image.native).toEqual({ w: 3780, h: 1890 })
    expect([image.width, image.height]).toEqual([2048, 1024])
  })

  it('refuses with the import message, and a nested <use> bomb opens without its references', async () => {
    await expect(decodeSvgFile(engine, svgFile('<svg viewBox="0 0 1 1"><text>a</text></svg>'), 2048)).rejects.toThrow(
      /^Este SVG não tem formas vetoriais/,
    )
    let defs = '<path id="l0" d="M0 0h1v1z"/>'
    for (let i = 1; i <= 40; i++) defs += `<g id="l${i}"><use href="#l${i - 1}"/><use href="#l${i - 1}"/></g>`
    const bomb = await decodeSvgFile(engine, svgFile(`<svg viewBox="0 0 10 10"><defs>${defs}</defs><use href="#l40"/><path d="M0 0h5v5z"/></svg>`), 2048)
    expect(bomb.native).toEqual({ w: 10, h: 10 })
  })

  it('the whole-file rule refuses a cut PNG', () => {
    const png = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1f, 0x15, 0xc4, 0x89])
    expect(() => withBytes(engine, png, (ptr, len) => callEngine(engine, '_kp_image_whole', ptr, len))).toThrow(EngineError)
  })
})

describe('the decode asked of the browser', () => {
  // [format, native, where the decoder resizes slowly (WebKit), the sizes asked in turn, quality]
  type Case = [Parameters<typeof decoderAsk>[0], [number, number], boolean, [number, number][], ResizeQuality]
  const cases: Case[] = [
    ['jpeg', [6000, 4000], false, [[2048, 1365]], 'high'], // one step to the working size
    ['jpeg', [6000, 4000], true, [[3000, 2000], [2048, 1365]], 'medium'], // the halvings, then the working size
    ['jpeg', [4096, 2048], true, [[2048, 1024]], 'medium'], // a halving that is the working size
    ['jpeg', [2560, 1600], true, [[2048, 1280]], 'medium'], // no halving fits
    ['jpeg', [1200, 800], true, [], 'medium'], // small enough: the native size
    ['jpeg', [1200, 800], false, [], 'high'],
    ['png', [2560, 1600], true, [], 'medium'], // transparency: the engine makes the final draw
    ['png', [6000, 4000], false, [[3000, 2000]], 'high'],
    ['webp', [4100, 2000], true, [[2050, 1000]], 'medium'],
  ]
  it.each(cases)('%s %j (slow resize: %s) → %j', (format, [w, h], slow, steps, quality) => {
    expect(decoderAsk(format, { w, h }, 2048, slow)).toEqual({ steps: steps.map(([sw, sh]) => ({ w: sw, h: sh })), quality })
  })
})
