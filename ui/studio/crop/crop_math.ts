// The crop editor's geometry: dragging the draft, dragging one of its eight handles and the arrow
// keys, all in normalised coordinates of the native image. Every result keeps the frame invariants
// (sides at least 0.03, inside the image). Pure: the overlay converts screen pixels before calling.
import { clampFrame, MIN_CROP_SIDE, type CropFrame } from '../document/crop_frame'

export type CropHandle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w'
export const CROP_HANDLES: readonly CropHandle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w']

export const KEY_STEP = 0.01
export const KEY_STEP_SHIFT = 0.05

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

/** Screen displacement (px) to a normalised offset: ÷ screen scale (px per cm) ÷ the image's world size (cm). */
export function screenToNormalised(dxPx: number, dyPx: number, scale: number, imageWidthCm: number, imageHeightCm: number) {
  return { dx: dxPx / scale / imageWidthCm, dy: dyPx / scale / imageHeightCm }
}

/** The draft at the start of the drag, moved by a normalised offset and kept inside the image. */
export function moveDraft(start: CropFrame, dx: number, dy: number): CropFrame {
  return { x: clamp(start.x + dx, 0, 1 - start.w), y: clamp(start.y + dy, 0, 1 - start.h), w: start.w, h: start.h }
}

/** Moves the edges a handle names from the draft at the start of the drag; the others stay. */
export function dragHandle(start: CropFrame, handle: CropHandle, dx: number, dy: number): CropFrame {
  let west = start.x
  let east = start.x + start.w
  let north = start.y
  let south = start.y + start.h
  if (handle.includes('w')) west = clamp(west + dx, 0, east - MIN_CROP_SIDE)
  if (handle.includes('e')) east = clamp(east + dx, west + MIN_CROP_SIDE, 1)
  if (handle.includes('n')) north = clamp(north + dy, 0, south - MIN_CROP_SIDE)
  if (handle.includes('s')) south = clamp(south + dy, north + MIN_CROP_SIDE, 1)
  return clampFrame({ x: west, y: north, w: east - west, h: south - north })
}

const ARROWS: Record<string, readonly [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }

/** An arrow key on the focused draft: moves it by 0.01 (0.05 with Shift); with Alt the south-east
 *  corner moves instead. Null for any other key. */
export function keyDraft(draft: CropFrame, key: string, mods: Readonly<{ shift?: boolean; alt?: boolean }>): CropFrame | null {
  const dir = ARROWS[key]
  if (!dir) return null
  const step = mods.shift ? KEY_STEP_SHIFT : KEY_STEP
  const [dx, dy] = [dir[0] * step, dir[1] * step]
  return mods.alt ? dragHandle(draft, 'se', dx, dy) : moveDraft(draft, dx, dy)
}
