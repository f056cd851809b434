// The vector document on the engine, the same in the page and in tests: the SVG import that makes a
// document, the SVG writer (numbers rounded to three decimals, halves upward, shortest form) and the
// node operations on one object's path data. Path data crosses as text both ways; the engine answers
// the new "d" with three decimals.
import { callEngine, takeResultText, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import { documentFromJson, documentToJson, type VectorDocument, type VectorDocumentJson } from './document'

export type Point = readonly [number, number]
export type NodeKind = 'corner' | 'smooth' | 'symmetric'
export type NodeRef = Readonly<{ subpath: number; node: number }>

export type PathSegment = Readonly<{ c1?: Point; c2?: Point; to: Point }>
export type Subpath = Readonly<{ start: Point; closed: boolean; segments: readonly PathSegment[] }>
export type EditablePath = Readonly<{ subpaths: readonly Subpath[]; arcsConverted: number }>

export type Imported = Readonly<{ document: VectorDocument; skipped: Readonly<Record<string, number>> }>
export type WriteOptions = Readonly<{ credit?: string; includeHidden?: boolean }>
export type Nearest = Readonly<{ subpath: number; segment: number; t: number; point: Point; distance: number }>

function textCall(m: EngineModule, name: `_kp_${string}`, ...texts: string[]): string {
  const go = (i: number, args: number[]): void => {
    if (i === texts.length) return callEngine(m, name, ...args)
    withText(m, texts[i], (p, l) => go(i + 1, [...args, p, l]))
  }
  go(0, [])
  return takeResultText(m)
}

export function importSvgIn(m: EngineModule, svg: string): Imported {
  const r = JSON.parse(textCall(m, '_kp_vector_import', svg)) as { document: VectorDocumentJson; skipped: Record<string, number> }
  return { document: documentFromJson(r.document), skipped: r.skipped }
}

export function writeSvgIn(m: EngineModule, doc: VectorDocument, options: WriteOptions = {}): string {
  return textCall(m, '_kp_vector_write', JSON.stringify(documentToJson(doc)), JSON.stringify(options))
}

const pathOp = <T>(m: EngineModule, request: Record<string, unknown>): T =>
  JSON.parse(textCall(m, '_kp_vector_path', JSON.stringify(request))) as T

/** The editable form, or the engine's Portuguese reason when the data cannot be edited. */
export function parsePathIn(m: EngineModule, d: string): EditablePath {
  return pathOp<{ path: EditablePath }>(m, { op: 'parse', d }).path
}

export const nodeCount = (p: EditablePath): number =>
  p.subpaths.reduce((n, s) => n + s.segments.length + (s.closed ? 0 : 1), 0)

export function nodeKindIn(m: EngineModule, d: string, at: NodeRef): { kind: NodeKind; position: Point } {
  return pathOp(m, { op: 'nodeKind', d, ...at })
}

export function moveNodeIn(m: EngineModule, d: string, at: NodeRef, to: Point): string {
  return pathOp<{ d: string }>(m, { op: 'moveNode', d, ...at, to }).d
}

export function moveHandleIn(m: EngineModule, d: string, at: NodeRef, side: 'in' | 'out', to: Point, kind?: NodeKind): string {
  return pathOp<{ d: string }>(m, { op: 'moveHandle', d, ...at, side, to, ...(kind && { kind }) }).d
}

export function setNodeKindIn(m: EngineModule, d: string, at: NodeRef, kind: NodeKind): string {
  return pathOp<{ d: string }>(m, { op: 'setNodeKind', d, ...at, kind }).d
}

export function splitSegmentIn(m: EngineModule, d: string, subpath: number, segment: number, t: number): string {
  return pathOp<{ d: string }>(m, { op: 'split', d, subpath, segment, t }).d
}

export function deleteNodeIn(m: EngineModule, d: string, at: NodeRef): { d: string; selection: NodeRef } {
  return pathOp(m, { op: 'deleteNode', d, ...at })
}

export function nearestPointIn(m: EngineModule, d: string, point: Point): Nearest {
  return pathOp(m, { op: 'nearest', d, point })
}

export function samplePointsIn(m: EngineModule, d: string, max: number): { points: Point[]; total: number } {
  return pathOp(m, { op: 'sample', d, max })
}
