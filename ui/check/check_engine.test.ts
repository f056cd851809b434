// The real engine module (wasm build) through the same call the worker and the page make.
import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import wasmUrl from '@engine-build/engine.wasm?url'
import { EngineError } from '../engine/engine'
import { loadEngine } from '../engine/module'
import { runCheck } from './check_engine'
import { cellNames, type CheckRequest } from './check_report'
import { halftoneTool } from '../studio/tools/halftone'

// The module's own .wasm (a path from the repository root in tests), passed as bytes: Node has no fetch of files.
const wasmBinary = readFileSync(new URL(`../..${wasmUrl}`, import.meta.url))

// w × h transparent, with an opaque dark block [x0, x1) × [y0, y1).
function artwork(w: number, h: number, x0: number, y0: number, x1: number, y1: number): Uint8Array {
  const data = new Uint8Array(w * h * 4)
  for (let y = y0; y < y1; y++)
    for (let x = x0; x < x1; x++) data.set([20, 20, 20, 255], (y * w + x) * 4)
  return data
}

const base = (data: Uint8Array, w: number, h: number): CheckRequest => ({ data, w, h, nativeW: w, nativeH: h, widthCm: 25, minDetailMm: 0.3, vector: false })

describe('runCheck', () => {
  it('reports a 1000 px image at 25 cm as 102 DPI', async () => {
    const m = await loadEngine({ wasmBinary })
    const r = runCheck(m, base(artwork(1000, 500, 100, 100, 600, 400), 1000, 500))
    expect(r.worst).toBe('critical')
    expect(Math.round(r.effectiveDpi)).toBe(102)
    expect(r.findings[0]).toMatchObject({ id: 'dpi', severity: 'critical', severityLabel: 'Crítico', title: 'Resolução efetiva: 102 DPI' })
    expect(r.findings[0].detail).toContain('Até 8,5 cm de largura a imagem chega a 300 DPI.')
    expect(r.findings[0].fix).toEqual({ tool: halftoneTool.id, label: 'Ajustar o tamanho de impressão' })
    expect(r.summary).toBe('25 × 12,5 cm · 102 DPI efetivos · transparente 70% · parcial 0,0%')
    expect(r.cells).toHaveLength(16)
  })

  it('lists the cells of a hairline', async () => {
    const m = await loadEngine({ wasmBinary })
    const data = artwork(2000, 1000, 100, 100, 500, 500)
    data.set(artwork(2000, 1000, 100, 700, 1900, 701).subarray(700 * 2000 * 4, 701 * 2000 * 4), 700 * 2000 * 4)
    const r = runCheck(m, { ...base(data, 2000, 1000), nativeW: 6000, nativeH: 3000, widthCm: 20 })
    const thin = r.findings.find((f) => f.id === 'thin')
    expect(thin?.cells).toEqual([8, 9, 10, 11])
    expect(cellNames(thin?.cells ?? [])).toBe('L3·C1, L3·C2, L3·C3, L3·C4')
    expect(r.cells[8].issues).toEqual(['thin'])
  })

  it('throws the engine\'s Portuguese message', async () => {
    const m = await loadEngine({ wasmBinary })
    expect(() => runCheck(m, { ...base(new Uint8Array(16), 2, 2), widthCm: 2000 })).toThrow(
      new EngineError('Informe uma largura de impressão entre 0,1 e 1000 cm e um menor detalhe entre 0,01 e 5 mm.'),
    )
  })
})
