// The picture the live brush paints on, on canvases. The browser copies a whole canvas when it is
// written after being drawn (a 2048 × 2048 one costs over 100 ms a write), so while a stroke is
// painted the picture is drawn from a grid of small canvases and each frame rewrites only the tiles
// under the stroke's rectangle. Otherwise it is drawn from one canvas of the whole picture, made
// again after a change: drawn in one piece, it is filtered exactly as a bitmap of the picture is.
import type { PixelRect } from '../../../cutout/brush_engine'
import type { RasterImage } from '../../document/artwork'

export const TILE_SIDE = 512

type Tile = Readonly<{ x: number; y: number; canvas: OffscreenCanvas }>
type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D

export type LiveCanvas = ReturnType<typeof liveCanvas>

/** Puts the pixels of `r` in `from` on the tiles under it. */
function putTiles(tiles: readonly Tile[], from: RasterImage, r: PixelRect): void {
  for (const tile of tiles) {
    const x0 = Math.max(r.x, tile.x)
    const y0 = Math.max(r.y, tile.y)
    const x1 = Math.min(r.x + r.w, tile.x + tile.canvas.width)
    const y1 = Math.min(r.y + r.h, tile.y + tile.canvas.height)
    if (x0 >= x1 || y0 >= y1) continue
    const part = new ImageData(x1 - x0, y1 - y0)
    for (let y = y0; y < y1; y++) {
      const at = (y * from.width + x0) * 4
      part.data.set(from.data.subarray(at, at + (x1 - x0) * 4), (y - y0) * (x1 - x0) * 4)
    }
    tile.canvas.getContext('2d')!.putImageData(part, x0 - tile.x, y0 - tile.y)
  }
}

/** The canvases showing `picture` (whose pixels the caller changes, then calls `changed`). */
export function liveCanvas(picture: RasterImage) {
  const { width, height } = picture
  const tiles: Tile[] = []
  for (let y = 0; y < height; y += TILE_SIDE)
    for (let x = 0; x < width; x += TILE_SIDE)
      tiles.push({ x, y, canvas: new OffscreenCanvas(Math.min(TILE_SIDE, width - x), Math.min(TILE_SIDE, height - y)) })
  putTiles(tiles, picture, { x: 0, y: 0, w: width, h: height })
  let whole: OffscreenCanvas | null = null

  return {
    width,
    height,
    /** The pixels of `r` changed in the picture. */
    changed(r: PixelRect): void {
      putTiles(tiles, picture, r)
      whole = null
    },
    /** Draws the picture into (x, y, w, h) of `ctx`; from the tiles while `painting`. */
    draw(ctx: Ctx, x: number, y: number, w: number, h: number, painting: boolean): void {
      if (painting) {
        const sx = w / width
        const sy = h / height
        for (const t of tiles) ctx.drawImage(t.canvas, x + t.x * sx, y + t.y * sy, t.canvas.width * sx, t.canvas.height * sy)
        return
      }
      if (!whole) {
        whole = new OffscreenCanvas(width, height)
        whole.getContext('2d')!.putImageData(new ImageData(picture.data as Uint8ClampedArray<ArrayBuffer>, width, height), 0, 0)
      }
      ctx.drawImage(whole, x, y, w, h)
    },
  }
}
