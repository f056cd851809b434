// The nodes of a parsed path as the stage shows them: positions (at most NODE_LIMIT per path), the
// handles of one node, and each node's kind for its mark (square for a corner, circle otherwise),
// detected by the same rule as the engine's node kind.
import type { EditablePath, NodeKind, NodeRef, PathSegment, Point } from './document_engine'

export const NODE_LIMIT = 3000

export type StageNode = Readonly<{ ref: NodeRef; at: Point; kind: NodeKind }>

const segmentsIn = (s: EditablePath['subpaths'][number]) => s.segments.length + (s.closed ? 0 : 1)

/** The incoming and outgoing segments of a node (missing at the ends of an open subpath). */
export function neighbours(path: EditablePath, ref: NodeRef): { incoming?: PathSegment; outgoing?: PathSegment; at: Point } | null {
  const s = path.subpaths[ref.subpath]
  if (!s || ref.node < 0 || ref.node >= segmentsIn(s)) return null
  const n = s.segments.length
  const incoming = ref.node > 0 ? s.segments[ref.node - 1] : s.closed ? s.segments[n - 1] : undefined
  const outgoing = ref.node < n ? s.segments[ref.node] : undefined
  return { incoming, outgoing, at: ref.node === 0 ? s.start : s.segments[ref.node - 1].to }
}

/** The handles of a node: the incoming segment's c2 and the outgoing segment's c1, when curves. */
export function handlesOf(path: EditablePath, ref: NodeRef): { in?: Point; out?: Point } {
  const nb = neighbours(path, ref)
  return nb ? { in: nb.incoming?.c2, out: nb.outgoing?.c1 } : {}
}

function kindOf(at: Point, hin: Point | undefined, hout: Point | undefined): NodeKind {
  if (!hin || !hout) return 'corner'
  const a = [hin[0] - at[0], hin[1] - at[1]], b = [hout[0] - at[0], hout[1] - at[1]]
  const la = Math.hypot(a[0], a[1]), lb = Math.hypot(b[0], b[1])
  if (la < 1e-9 || lb < 1e-9) return 'corner'
  const cross = (a[0] * b[1] - a[1] * b[0]) / (la * lb), dot = (a[0] * b[0] + a[1] * b[1]) / (la * lb)
  if (Math.abs(cross) > 0.02 || dot > -0.98) return 'corner'
  return Math.abs(la - lb) <= 0.01 * Math.max(la, lb) ? 'symmetric' : 'smooth'
}

/** Every node of the path in order, stopping at `limit`; `total` counts them all. */
export function stageNodes(path: EditablePath, limit = NODE_LIMIT): { nodes: StageNode[]; total: number } {
  const nodes: StageNode[] = []
  let total = 0
  path.subpaths.forEach((s, subpath) => {
    const count = segmentsIn(s)
    total += count
    for (let node = 0; node < count && nodes.length < limit; node++) {
      const ref = { subpath, node }
      const h = handlesOf(path, ref)
      const at = node === 0 ? s.start : s.segments[node - 1].to
      nodes.push({ ref, at, kind: kindOf(at, h.in, h.out) })
    }
  })
  return { nodes, total }
}
