// The live brush's calls into the engine module on the page: the alpha shown while the erase and
// restore brushes paint is kept there (own alpha, live alpha, the alpha before the stroke and the
// stroke's coverage), so a stroke is stamped dab for dab as the renderer stamps it.
import { callEngine, readResult, takeResultText, withBytes } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import type { Pixels } from './cutout_engine'
import type { BrushStroke } from './recipe'

export type BrushHandle = Readonly<{ handle: number; reach: number; width: number; height: number }>
export type PixelRect = Readonly<{ x: number; y: number; w: number; h: number }>
/** A rectangle of alpha values, rows packed. */
export type AlphaRect = PixelRect & Readonly<{ alpha: Uint8Array }>
/** What a finished stroke changed: its rectangle's alpha before and after. */
export type StrokeChange = PixelRect & Readonly<{ before: Uint8Array; after: Uint8Array }>

const bytesOf = (a: ArrayBufferView) => new Uint8Array(a.buffer, a.byteOffset, a.byteLength)

/** The picture whose own alpha restoring brings back; `reach` is how far an alpha change moves the
 *  colours of a render of it. */
export function openBrush(m: EngineModule, picture: Pixels): BrushHandle {
  withBytes(m, bytesOf(picture.data), (p) => callEngine(m, '_kp_brush_open', p, picture.width, picture.height))
  const { handle, reach } = JSON.parse(takeResultText(m)) as { handle: number; reach: number }
  return { handle, reach, width: picture.width, height: picture.height }
}

export const closeBrush = (m: EngineModule, b: BrushHandle) => callEngine(m, '_kp_brush_close', b.handle)

/** A freshly rendered final alpha becomes the live alpha. */
export function resetBrush(m: EngineModule, b: BrushHandle, alpha: Uint8Array): void {
  withBytes(m, alpha, (p, n) => callEngine(m, '_kp_brush_reset', b.handle, p, n))
}

function rectOf(bytes: Uint8Array): PixelRect {
  const v = new DataView(bytes.buffer, bytes.byteOffset, 16)
  return { x: v.getInt32(0, true), y: v.getInt32(4, true), w: v.getInt32(8, true), h: v.getInt32(12, true) }
}

/** Paints the stroke's points from `from` on; the rectangle the new dabs touched with its live
 *  alpha, or null when they touched nothing. */
export function paintBrush(m: EngineModule, b: BrushHandle, s: BrushStroke, from: number): AlphaRect | null {
  const pts = Float64Array.from(s.pts)
  withBytes(m, bytesOf(pts), (p) =>
    callEngine(m, '_kp_brush_paint', b.handle, s.mode === 'restore' ? 1 : 0, s.size, s.hardness, s.opacity, p, pts.length, from),
  )
  return readResult(m, (bytes) => {
    const r = rectOf(bytes)
    return r.w > 0 && r.h > 0 ? { ...r, alpha: bytes.slice(16, 16 + r.w * r.h) } : null
  })
}

/** Ends the stroke: what it changed, or null when it touched nothing. */
export function finishBrush(m: EngineModule, b: BrushHandle): StrokeChange | null {
  callEngine(m, '_kp_brush_finish', b.handle)
  return readResult(m, (bytes) => {
    const r = rectOf(bytes)
    const n = r.w * r.h
    return n > 0 ? { ...r, before: bytes.slice(16, 16 + n), after: bytes.slice(16 + n, 16 + 2 * n) } : null
  })
}

/** Writes a rectangle of alpha into the live alpha (undo and redo of a stroke). */
export function writeBrush(m: EngineModule, b: BrushHandle, r: PixelRect, alpha: Uint8Array): void {
  withBytes(m, alpha, (p) => callEngine(m, '_kp_brush_write', b.handle, r.x, r.y, r.w, r.h, p))
}
