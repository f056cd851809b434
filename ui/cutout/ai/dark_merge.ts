// Merging the first mask with the second pass run on the brightened picture of a dark background:
// enclosed dark holes the second pass fills, dark parts only it sees, half-certain dark pixels it is
// sure of, and small dark gaps in the outline.
import { close, dilate, open } from './morphology'
import { regionsOf } from './regions'

/** `first` and `second` are side × side masks; `lum` the unbrightened luminance (0..1). */
export function mergeDarkPass(first: Uint8Array, second: Uint8Array, lum: Float32Array, side: number): Uint8Array {
  const n = side * side
  const s = second
  const holes = new Uint8Array(n)
  const minPixels = Math.max(30, Math.round(side * side * 0.00004))
  for (const r of regionsOf(side, side, (i) => first[i] < 128)) {
    if (r.touchesBorder || r.pixels.length < minPixels) continue
    let sumL = 0, sumS = 0
    for (const i of r.pixels) {
      sumL += lum[i]
      sumS += s[i]
    }
    if (sumL / r.pixels.length <= 0.25 && sumS / r.pixels.length >= 38) for (const i of r.pixels) holes[i] = 255
  }
  const grown = dilate(holes, side, side, Math.max(2, Math.round(side * 0.003)))
  const v = first.slice()
  for (let i = 0; i < n; i++) if (grown[i]) v[i] = 255
  const h = v.slice() // H: the first mask with the dark holes filled

  const r = Math.max(4, Math.round(side * 0.008))
  const d = new Uint8Array(n)
  for (let i = 0; i < n; i++) d[i] = s[i] > 115 && h[i] < 128 && lum[i] < 0.22 ? 255 : 0
  const dOpen = open(d, side, side, r)
  for (let i = 0; i < n; i++) if (dOpen[i] && d[i]) v[i] = s[i]

  const e = new Uint8Array(n)
  for (let i = 0; i < n; i++) e[i] = v[i] >= 128 && v[i] < 240 && s[i] > 235 && lum[i] < 0.22 ? 255 : 0
  const eOpen = open(e, side, side, r)
  for (let i = 0; i < n; i++) if (eOpen[i] && e[i]) v[i] = Math.max(v[i], s[i])

  const b = new Uint8Array(n)
  for (let i = 0; i < n; i++) b[i] = v[i] > 127 ? 255 : 0
  const bClosed = close(b, side, side, Math.max(3, Math.round(side * 0.006)))
  for (let i = 0; i < n; i++) if (bClosed[i] && !b[i] && lum[i] < 0.2) v[i] = Math.max(v[i], s[i], 200)
  return v
}
