// An object's transform list as a 2 × 3 matrix for the stage: drawing applies it, picking maps the
// pointer back through its inverse. A singular transform (scale(0), a matrix of determinant 0) has
// no inverse: such an object draws nothing and cannot be picked, and nothing divides by zero.

/** [a, b, c, d, e, f]: x' = a x + c y + e, y' = b x + d y + f. */
export type Matrix = readonly [number, number, number, number, number, number]

export const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0]

export function multiply(m: Matrix, n: Matrix): Matrix {
  return [
    m[0] * n[0] + m[2] * n[1],
    m[1] * n[0] + m[3] * n[1],
    m[0] * n[2] + m[2] * n[3],
    m[1] * n[2] + m[3] * n[3],
    m[0] * n[4] + m[2] * n[5] + m[4],
    m[1] * n[4] + m[3] * n[5] + m[5],
  ]
}

const cache = new Map<string, Matrix | null>()

/** The transform list text as one matrix; null when it does not read as a transform list. */
export function parseTransform(text: string | undefined): Matrix | null {
  if (!text) return IDENTITY
  const known = cache.get(text)
  if (known !== undefined) return known
  let m: Matrix | null = IDENTITY
  let rest = text.trim()
  const item = /^(matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\)[\s,]*/
  while (m && rest) {
    const found = item.exec(rest)
    const args = found?.[2].trim().split(/[\s,]+/).filter(Boolean).map(Number)
    const step = found && args && args.every(Number.isFinite) ? itemMatrix(found[1], args) : null
    m = step ? multiply(m, step) : null
    rest = found ? rest.slice(found[0].length) : ''
  }
  if (cache.size > 4096) cache.clear()
  cache.set(text, m)
  return m
}

function itemMatrix(name: string, v: number[]): Matrix | null {
  const rad = (deg: number) => (deg * Math.PI) / 180
  switch (name) {
    case 'matrix':
      return v.length === 6 ? [v[0], v[1], v[2], v[3], v[4], v[5]] : null
    case 'translate':
      return v.length === 1 || v.length === 2 ? [1, 0, 0, 1, v[0], v[1] ?? 0] : null
    case 'scale':
      return v.length === 1 || v.length === 2 ? [v[0], 0, 0, v[1] ?? v[0], 0, 0] : null
    case 'rotate': {
      if (v.length !== 1 && v.length !== 3) return null
      const [cos, sin] = [Math.cos(rad(v[0])), Math.sin(rad(v[0]))]
      const r: Matrix = [cos, sin, -sin, cos, 0, 0]
      return v.length === 1 ? r : multiply(multiply([1, 0, 0, 1, v[1], v[2]], r), [1, 0, 0, 1, -v[1], -v[2]])
    }
    case 'skewX':
      return v.length === 1 ? [1, 0, Math.tan(rad(v[0])), 1, 0, 0] : null
    case 'skewY':
      return v.length === 1 ? [1, Math.tan(rad(v[0])), 0, 1, 0, 0] : null
    default:
      return null
  }
}

/** The inverse, or null for a singular matrix (nothing can be mapped back through it). */
export function invert(m: Matrix): Matrix | null {
  const det = m[0] * m[3] - m[1] * m[2]
  const scale = Math.max(Math.abs(m[0]), Math.abs(m[1]), Math.abs(m[2]), Math.abs(m[3]))
  if (!Number.isFinite(det) || Math.abs(det) <= 1e-12 * scale * scale || scale === 0) return null
  return [m[3] / det, -m[1] / det, -m[2] / det, m[0] / det, (m[2] * m[5] - m[3] * m[4]) / det, (m[1] * m[4] - m[0] * m[5]) / det]
}

export function apply(m: Matrix, x: number, y: number): [number, number] {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]]
}
