// Cached bitmaps of a working image: one ImageBitmap per pyramid level, made once per image, so
// panning and zooming only draw (never re-decode or re-upload pixels).
import type { RasterImage, WorkImage } from '../document/artwork'

export type LevelBitmap = Readonly<{ bitmap: ImageBitmap; width: number; height: number }>

const cache = new WeakMap<WorkImage, Promise<LevelBitmap[]>>()

function toBitmap(r: RasterImage): Promise<LevelBitmap> {
  const data = new ImageData(r.data as Uint8ClampedArray<ArrayBuffer>, r.width, r.height)
  return createImageBitmap(data, { premultiplyAlpha: 'premultiply' }).then((bitmap) => ({ bitmap, width: r.width, height: r.height }))
}

export function levelBitmaps(img: WorkImage): Promise<LevelBitmap[]> {
  let p = cache.get(img)
  if (!p) {
    // Levels below 16 px add nothing on screen.
    const levels = img.levels.length ? img.levels.filter((l, i) => i === 0 || Math.max(l.width, l.height) >= 16) : [img.canvas]
    p = Promise.all(levels.map(toBitmap))
    cache.set(img, p)
  }
  return p
}

/** The smallest level still at least as wide as `devicePx` (the full level when none is). */
export function levelFor(levels: readonly LevelBitmap[], devicePx: number): LevelBitmap {
  let best = levels[0]
  for (const l of levels) if (l.width >= devicePx) best = l
  return best
}
