// Runs against the wasm build: import, writer and node operations of the vector document.
import { describe, expect, it } from 'vitest'
import { EngineError } from '../engine/engine'
import { loadEngine } from '../engine/module'
import { documentFromJson, documentObjects, fillObjects, setHidden, type VectorObject } from './document'
import {
  deleteNodeIn,
  importSvgIn,
  moveHandleIn,
  moveNodeIn,
  nearestPointIn,
  nodeCount,
  nodeKindIn,
  parsePathIn,
  samplePointsIn,
  setNodeKindIn,
  splitSegmentIn,
  writeSvgIn,
  type EditablePath,
  type Point,
} from './document_engine'

const fsModule: string = 'node:fs'
const { readFileSync } = (await import(fsModule)) as { readFileSync(path: URL): Uint8Array }
const engine = await loadEngine({ wasmBinary: readFileSync(new URL('../../build/wasm/engine/engine.wasm', import.meta.url)) })

const oneObject = (o: Partial<VectorObject>, viewBox: [number, number, number, number] = [0, 0, 10, 10]) =>
  documentFromJson({ width: '10mm', height: '10mm', viewBox, objects: [{ id: 'o1', d: 'M0 0L1 1Z', fill: '#000000', ...o }] })
const svgLines = (text: string) => text.split('\n')

describe('SVG writer', () => {
  it.each([
    [0.0005, '0.001'],
    [-0.0005, '0'],
    [1.2345, '1.235'],
    [-1.2345, '-1.234'],
    [2.0015, '2.002'],
    [-2.0015, '-2.001'],
    [0.1235, '0.124'],
    [-1e-7, '0'],
    [12.5, '12.5'],
    [300, '300'],
  ])('rounds %d to %s (three decimals, halves upward on both sides of zero)', (v, text) => {
    const svg = writeSvgIn(engine, oneObject({ stroke: '#000000', strokeWidth: v }, [v, 0, 10, 10]))
    expect(svg).toContain(`viewBox="${text} 0 10 10"`)
    expect(svg).toContain(`stroke-width="${text}"`)
  })

  it('writes the header, credit, title and paths in order; hidden objects only when asked', () => {
    const doc = documentFromJson({
      width: '210mm',
      height: '297mm',
      viewBox: [0, 0, 210, 297],
      title: 'Logo "A" & <B>',
      objects: [
        { id: 'o1', name: 'estrela', d: 'M0 0L5 5Z', fill: '#ff0000', fillRule: 'evenodd', fillOpacity: 0.5 },
        { id: 'o2', d: 'M1 1L2 2Z', fill: 'none', stroke: '#00ff00', strokeLinejoin: 'round', opacity: 0.25, transform: 'translate(1 2)' },
        { id: 'o3', d: 'M3 3L4 4Z', fill: '#0000ff', hidden: true },
      ],
    })
    expect(svgLines(writeSvgIn(engine, doc, { credit: 'Criado no KolmiPro -- teste' }))).toEqual([
      '<?xml version="1.0" encoding="UTF-8"?>',
      '<!-- Criado no KolmiPro — teste -->',
      '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="210mm" height="297mm" viewBox="0 0 210 297">',
      '<title>Logo &quot;A&quot; &amp; &lt;B&gt;</title>',
      '<path id="estrela" d="M0 0L5 5Z" fill="#ff0000" fill-rule="evenodd" fill-opacity="0.5"/>',
      '<path d="M1 1L2 2Z" fill="none" stroke="#00ff00" stroke-width="1" stroke-linejoin="round" opacity="0.25" transform="translate(1 2)"/>',
      '</svg>',
      '',
    ])
    expect(writeSvgIn(engine, doc, { includeHidden: true })).toContain('<path d="M3 3L4 4Z" fill="#0000ff" display="none"/>')
  })

  it('reads back through the import as the same objects', () => {
    const { document } = importSvgIn(
      engine,
      '<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="20mm" viewBox="0 0 50 20">' +
        '<path id="fundo" d="M0 0H50V20H0Z" fill="#FFFFFF"/><circle cx="10" cy="10" r="5" fill="#c00"/>' +
        '<path d="M20 2L30 18L40 2Z" fill="#123456" stroke="#000" stroke-width="0.5"/></svg>',
    )
    const edited = setHidden(fillObjects(document, ['o2'], '#00aa00'), ['o1'], true)
    const again = importSvgIn(engine, writeSvgIn(engine, edited, { credit: 'Criado no KolmiPro', includeHidden: true })).document
    expect([...documentObjects(again)]).toEqual([...documentObjects(edited)])
    expect(again.viewBox).toEqual([0, 0, 50, 20])
    expect(importSvgIn(engine, writeSvgIn(engine, edited)).document.objects.count).toBe(2)
  })
})

/** Every node position of a parsed path, subpath by subpath. */
const nodesOf = (p: EditablePath): Point[][] =>
  p.subpaths.map((s) => [s.start, ...(s.closed ? s.segments.slice(0, -1) : s.segments).map((g) => g.to)])

describe('path operations', () => {
  it('parses, converts and writes path data', () => {
    const triangle = parsePathIn(engine, 'M0 0 L10 0 L10 10 Z')
    expect(nodeCount(triangle)).toBe(3)
    expect(triangle.subpaths[0].closed).toBe(true)
    expect(splitSegmentIn(engine, 'M0 0 L10 0 L10 10 Z', 0, 0, 0.5)).toBe('M0 0L5 0L10 0L10 10Z')
    expect(moveNodeIn(engine, 'M0 0 Q5 10 10 0', { subpath: 0, node: 1 }, [10, 0])).toBe('M0 0C3.333 6.667 6.667 6.667 10 0')
    const circle = parsePathIn(engine, 'M0 0 A5 5 0 1 1 10 0 A5 5 0 1 1 0 0')
    expect(circle.subpaths[0].segments.filter((s) => s.c1)).toHaveLength(4)
    expect(circle.arcsConverted).toBe(2)
    expect(() => parsePathIn(engine, 'L1 1')).toThrow(new EngineError('O caminho não começa com M.'))
    expect(() => parsePathIn(engine, 'M1 1 C1')).toThrow(EngineError)
  })

  it('keeps arcs within 0.03% of the radius once they are curves', () => {
    for (const [r, large, sweep, x, y] of [[1000, 1, 1, 1500, 866.025], [1000, 0, 0, 2000, 0], [250, 1, 0, 10, 40], [5, 1, 1, 5, 5]]) {
      const p = parsePathIn(engine, `M0 0A${r} ${r} 0 ${large} ${sweep} ${x} ${y}`)
      // Every part ends exactly on the circle: its centre from three of those ends.
      const segments = p.subpaths[0].segments
      expect(segments.length).toBeGreaterThan(1)
      let from: Point = p.subpaths[0].start
      const centre = circumcentre(from, segments[0].to, segments[segments.length - 1].to)
      expect(Math.hypot(from[0] - centre[0], from[1] - centre[1])).toBeCloseTo(r, 6)
      let worst = 0
      for (const s of segments) {
        for (let i = 0; i <= 64; i++) {
          const t = i / 64, u = 1 - t
          const px = u * u * u * from[0] + 3 * u * u * t * s.c1![0] + 3 * u * t * t * s.c2![0] + t * t * t * s.to[0]
          const py = u * u * u * from[1] + 3 * u * u * t * s.c1![1] + 3 * u * t * t * s.c2![1] + t * t * t * s.to[1]
          worst = Math.max(worst, Math.abs(Math.hypot(px - centre[0], py - centre[1]) - r) / r)
        }
        from = s.to
      }
      expect(worst).toBeLessThan(0.0003) // quarter-turn parts reach 0.0272 %
    }
  })

  it('edits nodes and handles', () => {
    const square = 'M0 0L10 0L10 10L0 10Z'
    expect(() => deleteNodeIn(engine, 'M0 0 L10 0 L10 10 Z', { subpath: 0, node: 1 })).toThrow(
      new EngineError('Um contorno fechado precisa de pelo menos 3 nós. Para tirar a forma, use Excluir objeto.'),
    )
    expect(deleteNodeIn(engine, square, { subpath: 0, node: 2 })).toEqual({ d: 'M0 0L10 0L0 10Z', selection: { subpath: 0, node: 1 } })
    expect(() => deleteNodeIn(engine, square, { subpath: 0, node: 9 })).toThrow(new EngineError('Nó inexistente.'))
    expect(() => deleteNodeIn(engine, 'M0 0L5 5', { subpath: 0, node: 0 })).toThrow(EngineError)

    const curved = setNodeKindIn(engine, square, { subpath: 0, node: 1 }, 'symmetric')
    expect(nodeKindIn(engine, curved, { subpath: 0, node: 1 })).toEqual({ kind: 'symmetric', position: [10, 0] })
    const moved = moveHandleIn(engine, curved, { subpath: 0, node: 1 }, 'out', [14, 3], 'symmetric')
    const seg = parsePathIn(engine, moved).subpaths[0].segments
    expect(seg[1].c1).toEqual([14, 3])
    expect(seg[0].c2).toEqual([6, -3]) // the other side, same length
    expect(moveNodeIn(engine, square, { subpath: 0, node: 2 }, [12, 12])).toBe('M0 0L10 0L12 12L0 10Z')

    // Inserting a node on a straight edge does not change the drawing; deleting it restores the edge.
    const near = nearestPointIn(engine, square, [5, 0.4])
    expect(near).toMatchObject({ subpath: 0, segment: 0, point: [5, 0] })
    const split = splitSegmentIn(engine, square, near.subpath, near.segment, near.t)
    expect(split).toBe('M0 0L5 0L10 0L10 10L0 10Z')
    expect(deleteNodeIn(engine, split, { subpath: 0, node: 1 }).d).toBe(square)
    expect(samplePointsIn(engine, 'M0 0L1 1L1 1L2 2', 2)).toEqual({ points: [[0, 0], [1, 1]], total: 3 })
  })

  it('keeps node 0 of a closed subpath exact: no operation leaves a phantom node', () => {
    const closed = 'M0.3333 0.6667C1 1 2 2 3 0C4 4 5 5 0.3333 0.6667Z'
    const cases: [string, string, number][] = [
      ['move node 0', moveNodeIn(engine, closed, { subpath: 0, node: 0 }, [0.12345, 0.98765]), 2],
      ['move node 0 by a sub-rounding step', moveNodeIn(engine, closed, { subpath: 0, node: 0 }, [0.33349, 0.66651]), 2],
      ['incoming handle of node 0', moveHandleIn(engine, closed, { subpath: 0, node: 0 }, 'in', [-1.0005, 0.0005], 'smooth'), 2],
      ['kind of node 0', setNodeKindIn(engine, closed, { subpath: 0, node: 0 }, 'symmetric'), 2],
      ['split the closing segment', splitSegmentIn(engine, closed, 0, 1, 0.5), 3],
      ['delete node 0', deleteNodeIn(engine, 'M0.1115 0.2225L10 0L10 10L0 10Z', { subpath: 0, node: 0 }).d, 3],
    ]
    for (const [name, d, nodes] of cases) {
      const p = parsePathIn(engine, d)
      expect(nodeCount(p), name).toBe(nodes)
      const s = p.subpaths[0]
      expect(s.segments[s.segments.length - 1].to, name).toEqual(s.start)
      expect(nodesOf(parsePathIn(engine, moveNodeIn(engine, d, { subpath: 0, node: 1 }, nodesOf(p)[0][1]))), name).toEqual(nodesOf(p))
    }
  })
})

function circumcentre(a: Point, b: Point, c: Point): Point {
  const d = 2 * (a[0] * (b[1] - c[1]) + b[0] * (c[1] - a[1]) + c[0] * (a[1] - b[1]))
  const sq = (p: Point) => p[0] * p[0] + p[1] * p[1]
  return [
    (sq(a) * (b[1] - c[1]) + sq(b) * (c[1] - a[1]) + sq(c) * (a[1] - b[1])) / d,
    (sq(a) * (c[0] - b[0]) + sq(b) * (a[0] - c[0]) + sq(c) * (b[0] - a[0])) / d,
  ]
}
