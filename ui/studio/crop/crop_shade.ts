// Painting the crop on the image viewer's canvas: the surroundings of the frame darkened, and, for a
// crop in force outside the editor, a white outline of two screen pixels. World units (cm).
import type { CropFrame } from '../document/crop_frame'

export const EDITOR_SHADE = 'rgba(0,0,0,0.6)'
export const IN_FORCE_SHADE = 'rgba(0,0,0,0.58)'

export type ImageRect = Readonly<{ x: number; y: number; w: number; h: number }> // where the image is drawn

/** The frame in world units inside the image rectangle. */
export const frameRect = (f: CropFrame, r: ImageRect): ImageRect => ({ x: r.x + f.x * r.w, y: r.y + f.y * r.h, w: f.w * r.w, h: f.h * r.h })

export function paintCropShade(ctx: CanvasRenderingContext2D, image: ImageRect, frame: CropFrame, editing: boolean, screenScale: number): void {
  const f = frameRect(frame, image)
  ctx.save()
  ctx.fillStyle = editing ? EDITOR_SHADE : IN_FORCE_SHADE
  ctx.beginPath()
  ctx.rect(image.x, image.y, image.w, image.h)
  ctx.rect(f.x, f.y, f.w, f.h)
  ctx.fill('evenodd')
  if (!editing) {
    const line = 2 / screenScale // two screen pixels, drawn just outside the frame
    ctx.strokeStyle = '#fff'
    ctx.lineWidth = line
    ctx.strokeRect(f.x - line / 2, f.y - line / 2, f.w + line, f.h + line)
  }
  ctx.restore()
}
