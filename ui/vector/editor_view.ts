// The editor stage's viewport: screen pixels per document unit `s` (0.02 to 32) and the offsets of
// the document's origin on the screen. Pure functions of the view box and the stage size.

export type Viewport = Readonly<{ s: number; tx: number; ty: number }>
export type ViewBox = readonly [number, number, number, number]

export const MIN_SCALE = 0.02
export const MAX_SCALE = 32
const PADDING = 32

export const clampScale = (s: number) => Math.min(MAX_SCALE, Math.max(MIN_SCALE, s))

/** The view box centred in the stage with 32 pixels of padding. */
export function fitView(vb: ViewBox, width: number, height: number): Viewport {
  const s = clampScale(Math.min((width - 2 * PADDING) / vb[2], (height - 2 * PADDING) / vb[3]))
  return { s, tx: width / 2 - (vb[0] + vb[2] / 2) * s, ty: height / 2 - (vb[1] + vb[3] / 2) * s }
}

/** Zoom by `factor` keeping the document point under (x, y) where it is. */
export function zoomAt(v: Viewport, factor: number, x: number, y: number): Viewport {
  const s = clampScale(v.s * factor)
  const k = s / v.s
  return { s, tx: x - (x - v.tx) * k, ty: y - (y - v.ty) * k }
}

/** A new scale around the stage's centre (the zoom buttons and menu). */
export const zoomTo = (v: Viewport, s: number, width: number, height: number): Viewport => zoomAt(v, clampScale(s) / v.s, width / 2, height / 2)

/** The stage resized: the drawing stays centred. */
export const resized = (v: Viewport, dw: number, dh: number): Viewport => ({ ...v, tx: v.tx + dw / 2, ty: v.ty + dh / 2 })

/** The wheel's zoom factor: e^(−Δy × k), k per pixel step, larger with Ctrl (a touchpad pinch), per line step. */
export function wheelFactor(deltaY: number, deltaMode: number, ctrl: boolean): number {
  const k = deltaMode === 1 ? 0.05 : ctrl ? 0.01 : 0.0015
  return Math.exp(-deltaY * k)
}

export const toDocument = (v: Viewport, x: number, y: number): [number, number] => [(x - v.tx) / v.s, (y - v.ty) / v.s]
export const toScreen = (v: Viewport, x: number, y: number): [number, number] => [x * v.s + v.tx, y * v.s + v.ty]
