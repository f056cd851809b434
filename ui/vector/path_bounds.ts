// Bounding boxes of vector objects for picking: a box that holds every point of the path's fill,
// read from its path data once per object record (records are shared between documents, so the box
// is too). Curves are bounded by their control points and arcs by their full ellipse, so a box may be
// larger than the drawing but never smaller; a click only tests the objects whose box holds it.
import { apply, type Matrix } from './editor_transform'
import type { VectorObject } from './document'

/** [minX, minY, maxX, maxY]; null for a path with no points. */
export type Box = readonly [number, number, number, number]

const ARGS: Record<string, number> = { m: 2, l: 2, h: 1, v: 1, c: 6, s: 4, q: 4, t: 2, a: 7, z: 0 }

/** The box of the path data in its own coordinates; null when it holds no point (or does not begin
 *  with a move). Reading stops at the first malformed command, as drawing does. */
export function pathBox(d: string): Box | null {
  const tokens = d.match(/[a-zA-Z]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) ?? []
  let [x0, y0, x1, y1] = [Infinity, Infinity, -Infinity, -Infinity]
  const add = (x: number, y: number) => {
    x0 = Math.min(x0, x), y0 = Math.min(y0, y), x1 = Math.max(x1, x), y1 = Math.max(y1, y)
  }
  let [x, y, sx, sy] = [0, 0, 0, 0]
  // The last control point of a cubic ('c') or quadratic ('q') segment: the smooth commands reflect it.
  let last = null as { kind: string; x: number; y: number } | null
  let cmd = ''
  let i = 0
  while (i < tokens.length) {
    if (/[a-zA-Z]/.test(tokens[i])) cmd = tokens[i++]
    const lower = cmd.toLowerCase()
    const n = ARGS[lower]
    if (n === undefined || (x0 > x1 && lower !== 'm')) break
    if (n === 0) {
      ;[x, y] = [sx, sy]
      cmd = ''
      last = null
      continue
    }
    const v = tokens.slice(i, i + n).map(Number)
    if (v.length < n || !v.every(Number.isFinite)) break
    i += n
    const rel = cmd !== cmd.toUpperCase()
    const px = (k: number) => v[k] + (rel ? x : 0)
    const py = (k: number) => v[k] + (rel ? y : 0)
    if (lower === 'h') add(x, y), (x = px(0))
    else if (lower === 'v') add(x, y), (y = py(0))
    else if (lower === 'a') {
      const [ex, ey] = [px(5), py(6)]
      const r = arcReach(x, y, ex, ey, Math.abs(v[0]), Math.abs(v[1]), v[2])
      add(x - r, y - r), add(x + r, y + r)
      ;[x, y] = [ex, ey]
    } else {
      if (lower !== 'm') add(x, y)
      const kind = lower === 'c' || lower === 's' ? 'c' : lower === 'q' || lower === 't' ? 'q' : ''
      if ((lower === 's' || lower === 't') && last?.kind === kind) add(2 * x - last.x, 2 * y - last.y)
      for (let k = 0; k + 1 < n - 2; k += 2) add(px(k), py(k + 1))
      const reflected: [number, number] = last?.kind === kind ? [2 * x - last.x, 2 * y - last.y] : [x, y]
      const control: [number, number] | null =
        n > 2 ? [px(n - 4), py(n - 3)] : lower === 't' ? reflected : null
      ;[x, y] = [px(n - 2), py(n - 1)]
      last = kind && control ? { kind, x: control[0], y: control[1] } : null
      add(x, y)
      if (lower === 'm') {
        ;[sx, sy] = [x, y]
        cmd = rel ? 'l' : 'L'
      }
      continue
    }
    last = null
    add(x, y)
  }
  return x0 <= x1 ? [x0, y0, x1, y1] : null
}

/** How far from its start an arc can reach: the diameter of its ellipse, with radii grown as drawing
 *  grows them when they are too small to join the two ends (zero radii draw a straight line). */
function arcReach(x: number, y: number, ex: number, ey: number, rx: number, ry: number, deg: number): number {
  const chord = Math.hypot(ex - x, ey - y)
  if (rx === 0 || ry === 0) return chord
  const phi = (deg * Math.PI) / 180
  const [dx, dy] = [(x - ex) / 2, (y - ey) / 2]
  const [qx, qy] = [Math.cos(phi) * dx + Math.sin(phi) * dy, -Math.sin(phi) * dx + Math.cos(phi) * dy]
  const grow = Math.sqrt(Math.max(1, (qx * qx) / (rx * rx) + (qy * qy) / (ry * ry)))
  return Math.max(chord, 2 * Math.max(rx, ry) * grow)
}

const boxes = new WeakMap<VectorObject, Box | null>()

/** The object's path box, read once per record. */
export function objectBox(o: VectorObject): Box | null {
  let b = boxes.get(o)
  if (b === undefined) {
    b = pathBox(o.d)
    boxes.set(o, b)
  }
  return b
}

/** Whether document point (x, y) can be on the object drawn through `m` with a stroke `pad` wide
 *  (in the object's units; joins and caps reach at most five widths past the path). */
export function boxMayHold(o: VectorObject, m: Matrix, pad: number, x: number, y: number): boolean {
  const b = objectBox(o)
  if (!b) return false
  const e = pad * 5
  const corners = [apply(m, b[0] - e, b[1] - e), apply(m, b[2] + e, b[1] - e), apply(m, b[0] - e, b[3] + e), apply(m, b[2] + e, b[3] + e)]
  const xs = corners.map((c) => c[0]), ys = corners.map((c) => c[1])
  return x >= Math.min(...xs) && x <= Math.max(...xs) && y >= Math.min(...ys) && y <= Math.max(...ys)
}
