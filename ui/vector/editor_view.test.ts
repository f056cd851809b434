// The editor stage's viewport and the nodes it shows.
import { describe, expect, it } from 'vitest'
import { loadEngine } from '../engine/module'
import { nodeKindIn, parsePathIn, setNodeKindIn } from './document_engine'
import { handlesOf, stageNodes } from './editor_nodes'
import { fitView, resized, toDocument, toScreen, wheelFactor, zoomAt, zoomTo } from './editor_view'

const fsModule: string = 'node:fs'
const { readFileSync } = (await import(fsModule)) as { readFileSync(path: URL): Uint8Array }
const engine = await loadEngine({ wasmBinary: readFileSync(new URL('../../build/wasm/engine/engine.wasm', import.meta.url)) })

describe('editor viewport', () => {
  it('fits the view box with 32 pixels of padding, centred, within the scale limits', () => {
    expect(fitView([0, 0, 100, 50], 264, 264)).toEqual({ s: 2, tx: 32, ty: 82 })
    expect(fitView([10, 10, 1e6, 1e6], 500, 500).s).toBe(0.02)
    expect(fitView([0, 0, 0.01, 0.01], 500, 500).s).toBe(32)
  })

  it('zooms around a point, clamps, and keeps the drawing centred on resize', () => {
    const v = { s: 1, tx: 10, ty: 20 }
    const z = zoomAt(v, 2, 110, 120)
    expect(toDocument(z, 110, 120)).toEqual(toDocument(v, 110, 120))
    expect(zoomAt(v, 1000, 0, 0).s).toBe(32)
    expect(zoomTo(v, 0.001, 200, 200).s).toBe(0.02)
    expect(resized(v, 40, -20)).toEqual({ s: 1, tx: 30, ty: 10 })
    expect(toScreen(z, ...toDocument(z, 7, 9))).toEqual([7, 9])
    expect(wheelFactor(100, 0, false)).toBeCloseTo(Math.exp(-0.15))
    expect(wheelFactor(-3, 1, false)).toBeCloseTo(Math.exp(0.15))
    expect(wheelFactor(10, 0, true)).toBeCloseTo(Math.exp(-0.1))
  })
})

describe('stage nodes', () => {
  it('lists nodes with handles and the engine\'s kinds, up to a limit', () => {
    const d = setNodeKindIn(engine, setNodeKindIn(engine, 'M0 0L10 0L10 10L0 10Z', { subpath: 0, node: 1 }, 'symmetric'), { subpath: 0, node: 3 }, 'smooth')
    const path = parsePathIn(engine, d)
    const { nodes, total } = stageNodes(path)
    expect(total).toBe(4)
    for (const n of nodes) expect(n.kind, JSON.stringify(n)).toBe(nodeKindIn(engine, d, n.ref).kind)
    expect(nodes.map((n) => n.kind)).toEqual(['corner', 'symmetric', 'corner', 'symmetric'])
    expect(handlesOf(path, { subpath: 0, node: 1 }).out).toBeDefined()
    expect(handlesOf(path, { subpath: 0, node: 0 })).toEqual({ in: path.subpaths[0].segments[3].c2, out: path.subpaths[0].segments[0].c1 })
    const open = parsePathIn(engine, 'M0 0L1 0L2 0M5 5L6 6L7 5Z')
    expect(stageNodes(open)).toMatchObject({ total: 6 })
    expect(stageNodes(open, 4).nodes.map((n) => n.ref)).toEqual([
      { subpath: 0, node: 0 }, { subpath: 0, node: 1 }, { subpath: 0, node: 2 }, { subpath: 1, node: 0 },
    ])
  })
})
