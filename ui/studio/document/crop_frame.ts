// The committed or edited crop: a rectangle in normalised coordinates (0..1) of the native image.
// Every edit clamps; a frame that covers the whole image within 0.002 is stored as absent.

export type CropFrame = Readonly<{ x: number; y: number; w: number; h: number }>

export const MIN_CROP_SIDE = 0.03

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

export function clampFrame(f: CropFrame): CropFrame {
  const w = clamp(Number.isFinite(f.w) ? f.w : 1, MIN_CROP_SIDE, 1)
  const h = clamp(Number.isFinite(f.h) ? f.h : 1, MIN_CROP_SIDE, 1)
  const x = clamp(Number.isFinite(f.x) ? f.x : 0, 0, 1 - w)
  const y = clamp(Number.isFinite(f.y) ? f.y : 0, 0, 1 - h)
  return x === f.x && y === f.y && w === f.w && h === f.h ? f : { x, y, w, h }
}

export function isNoCrop(f: CropFrame | null | undefined): boolean {
  return !f || (f.x <= 0.002 && f.y <= 0.002 && f.w >= 0.996 && f.h >= 0.996)
}

/** The stored form: absent for a whole-image frame, else clamped. */
export function normalizeFrame(f: CropFrame | null | undefined): CropFrame | null {
  if (!f || isNoCrop(f)) return null
  const c = clampFrame(f)
  return isNoCrop(c) ? null : c
}

/** Canonical text used for every comparison; the empty text for no crop. */
export function frameKey(f: CropFrame | null | undefined): string {
  const n = normalizeFrame(f)
  return n ? [n.x, n.y, n.w, n.h].map((v) => v.toFixed(5)).join(',') : ''
}

export type PixelRect = Readonly<{ left: number; top: number; width: number; height: number }>

export function frameToPixels(f: CropFrame, width: number, height: number): PixelRect {
  const left = clamp(Math.round(f.x * width), 0, width - 1)
  const top = clamp(Math.round(f.y * height), 0, height - 1)
  return {
    left,
    top,
    width: clamp(Math.round(f.w * width), 1, width - left),
    height: clamp(Math.round(f.h * height), 1, height - top),
  }
}

export function croppedNativeSize(f: CropFrame | null, native: { w: number; h: number }): { w: number; h: number } {
  if (!f) return native
  return { w: Math.max(1, Math.round(native.w * f.w)), h: Math.max(1, Math.round(native.h * f.h)) }
}
