// 4-connected regions of the pixels a test selects, with whether each touches the border of the
// mask: the holes and blobs the dark-pass merge and the portrait repairs work on.

export type Region = Readonly<{ pixels: Int32Array; touchesBorder: boolean }>

export function regionsOf(w: number, h: number, inside: (i: number) => boolean): Region[] {
  const seen = new Uint8Array(w * h)
  const stack = new Int32Array(w * h)
  const regions: Region[] = []
  for (let start = 0; start < w * h; start++) {
    if (seen[start] || !inside(start)) continue
    let top = 0, border = false
    const pixels: number[] = []
    stack[top++] = start
    seen[start] = 1
    while (top > 0) {
      const i = stack[--top]
      pixels.push(i)
      const x = i % w, y = (i - x) / w
      if (x === 0 || y === 0 || x === w - 1 || y === h - 1) border = true
      const visit = (j: number) => {
        if (!seen[j] && inside(j)) {
          seen[j] = 1
          stack[top++] = j
        }
      }
      if (x > 0) visit(i - 1)
      if (x < w - 1) visit(i + 1)
      if (y > 0) visit(i - w)
      if (y < h - 1) visit(i + w)
    }
    regions.push({ pixels: Int32Array.from(pixels), touchesBorder: border })
  }
  return regions
}

/** Regions of pixels below 128 that touch no border of the mask. */
export const enclosedHoles = (mask: Uint8Array, w: number, h: number): Region[] =>
  regionsOf(w, h, (i) => mask[i] < 128).filter((r) => !r.touchesBorder)
