// Runs against the wasm build: the plan and the three engine steps the vectorise worker takes.
import { describe, expect, it } from 'vitest'
import { loadEngine } from '../engine/module'
import { EngineError } from '../engine/engine'
import { planIn, vectoriseIn } from './vectorise_engine'

const fsModule: string = 'node:fs'
const { readFileSync } = (await import(fsModule)) as { readFileSync(path: URL): Uint8Array }
const engine = await loadEngine({ wasmBinary: readFileSync(new URL('../../build/wasm/engine/engine.wasm', import.meta.url)) })

/** A red disc on a white square on transparency, w × w. */
function badge(w: number): Uint8Array {
  const data = new Uint8Array(w * w * 4)
  for (let y = 0; y < w; y++)
    for (let x = 0; x < w; x++) {
      const d = Math.hypot(x + 0.5 - w / 2, y + 0.5 - w / 2)
      if (d < w * 0.3) data.set([220, 30, 40, 255], (y * w + x) * 4)
      else if (x > w / 10 && x < (w * 9) / 10 && y > w / 10 && y < (w * 9) / 10) data.set([250, 250, 250, 255], (y * w + x) * 4)
    }
  return data
}

const analysis = (w: number, suggested: string) =>
  JSON.stringify({
    width: w,
    height: w,
    palette: [{ rgb: [250, 250, 250], share: 0.6 }, { rgb: [220, 30, 40], share: 0.4 }],
    paletteCoverage: 0.99,
    tightShare: 0.99,
    blockSize: 1,
    fakeBackground: null,
    suggested,
    reason: '',
  })

describe('vectorise on the engine', () => {
  it('builds the plan of each pipeline', () => {
    expect(planIn(engine, analysis(1000, 'logo'), JSON.stringify({ mono: { color: '#000000' } }))).toMatchObject({
      pipeline: 'mono',
      kind: 'logo',
      workWidth: 2400,
      mono: { color: [0, 0, 0], part: 'all' },
    })
    expect(planIn(engine, analysis(700, 'illustration'), '{}')).toMatchObject({ pipeline: 'engine', workWidth: 1400, options: { maxColors: 64 } })
    expect(planIn(engine, analysis(400, 'logo'), '{"quality":"nada"}')).toMatchObject({ pipeline: 'flat', quality: 'balanced' })
  })

  it('runs the three steps with their phases and answers the validated SVG with its statistics', () => {
    for (const kind of ['logo', 'illustration']) {
      const planJson = JSON.stringify(planIn(engine, analysis(60, kind), '{"quality":"fast"}'))
      const phases: string[] = []
      let clock = 0
      const r = vectoriseIn(
        engine,
        { rgba: badge(60).buffer as ArrayBuffer, width: 60, height: 60, analysisJson: analysis(60, kind), planJson, physical: { widthMm: 100, heightMm: 100 } },
        (p) => phases.push(p),
        () => (clock += 10),
      )
      expect(phases).toEqual(['prepare', 'trace', 'finish'])
      expect(r.svg).toContain('width="100mm" height="100mm"')
      expect(r.svg).toContain('fill="#dc1e28"')
      expect(r.stats).toMatchObject({ paths: 2, colors: 2, traceMs: 10, totalMs: 30, viewWidth: r.workWidth })
      expect(r.stats.bytes).toBe(new TextEncoder().encode(r.svg).length)
    }
  })

  it('fails with the engine line, and a damaged plan never reaches the tracer', () => {
    const run = (planJson: string) =>
      vectoriseIn(engine, { rgba: new Uint8Array(40 * 40 * 4).buffer, width: 40, height: 40, analysisJson: analysis(40, 'logo'), planJson, physical: null }, () => {})
    expect(() => run(JSON.stringify({ pipeline: 'mono', workWidth: 40, workHeight: 40, mono: { color: [0, 0, 0] } }))).toThrow(
      new EngineError('Não encontrei arte para vetorizar em cor única: a imagem parece ser só fundo.'),
    )
    expect(() => run('{"workWidth":null,"workHeight":1e30,"options":{"maxColors":null}}')).toThrow(EngineError)
  })
})
