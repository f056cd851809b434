// Where the print sits on the shirt: a placement {scale, x, y} read through a chest calibration into
// a rectangle in world units (the 1000 × 1100 shirt scene) and into real centimetres.

export type MockupCalib = Readonly<{ unitsPerCm: number; cx: number; top: number; maxW: number; collarY: number }>
export type MockupPlacement = Readonly<{ scale: number; x: number; y: number }>
export type Rect = Readonly<{ x: number; y: number; w: number; h: number }>
export type PrintMeasures = Readonly<{ widthCm: number; offsetCm: number; collarCm: number }>
export type Limits = Readonly<{ size: boolean; x: boolean; y: boolean }>

export const WORLD_W = 1000
export const WORLD_H = 1100
/** The simulated shirt: a 52 cm chest is 612 units. */
export const SIM_UNITS_PER_CM = 612 / 52
export const SIMULATED_CALIB: MockupCalib = Object.freeze({ unitsPerCm: SIM_UNITS_PER_CM, cx: 500, top: 285, maxW: 440, collarY: 205 })
export const MAX_PRINT_CM = 120
export const MIN_SCALE = 0.15
export const MAX_SCALE = (MAX_PRINT_CM * SIM_UNITS_PER_CM) / 440
export const DEFAULT_PLACEMENT: MockupPlacement = Object.freeze({ scale: 0.8, x: 0, y: 0 })

/** A manifest entry's calibration, scaled from the simulated shirt's. */
export function calibOf(c: Readonly<{ chestUnits: number; chestCm: number; cx: number; collarY: number }>): MockupCalib {
  const unitsPerCm = c.chestUnits / c.chestCm
  const k = unitsPerCm / SIM_UNITS_PER_CM
  return { unitsPerCm, cx: c.cx, top: c.collarY + (285 - 205) * k, maxW: 440 * k, collarY: c.collarY }
}

export const clampScale = (s: number) => Math.min(MAX_SCALE, Math.max(MIN_SCALE, s))

/** The art's rectangle; `aspect` is the art's height ÷ width. */
export function artRect(p: MockupPlacement, c: MockupCalib, aspect: number): Rect {
  const w = c.maxW * clampScale(p.scale)
  return { x: c.cx + p.x - w / 2, y: c.top + p.y, w, h: w * aspect }
}

const placementOf = (r: Rect, c: MockupCalib): MockupPlacement => ({ scale: r.w / c.maxW, x: r.x + r.w / 2 - c.cx, y: r.y - c.top })

/** Scale into its limits, then the rectangle's centre into the world. */
export function clampPlacement(p: MockupPlacement, c: MockupCalib, aspect: number): MockupPlacement {
  const r = artRect(p, c, aspect)
  const cx = Math.min(WORLD_W, Math.max(0, r.x + r.w / 2))
  const cy = Math.min(WORLD_H, Math.max(0, r.y + r.h / 2))
  return placementOf({ ...r, x: cx - r.w / 2, y: cy - r.h / 2 }, c)
}

/** Which limits a requested placement ran into once clamped. */
export function limitsHit(requested: MockupPlacement, c: MockupCalib, aspect: number): Limits {
  const clamped = clampPlacement(requested, c, aspect)
  const a = artRect(requested, c, aspect)
  const b = artRect(clamped, c, aspect)
  return {
    size: Math.abs(clamped.scale - requested.scale) > 0.001,
    x: Math.abs(a.x - b.x) > 0.5,
    y: Math.abs(a.y - b.y) > 0.5,
  }
}

export const moveBy = (p: MockupPlacement, dx: number, dy: number): MockupPlacement => ({ ...p, x: p.x + dx, y: p.y + dy })

/** Scaled by `factor` about the rectangle's centre (not clamped: see clampPlacement / limitsHit). */
export function scaleAbout(p: MockupPlacement, factor: number, c: MockupCalib, aspect: number): MockupPlacement {
  const r = artRect(p, c, aspect)
  const w = c.maxW * p.scale * factor
  const h = w * aspect
  return { scale: p.scale * factor, x: p.x, y: r.y + r.h / 2 - h / 2 - c.top }
}

export type Corner = 'nw' | 'ne' | 'sw' | 'se'

/** Resized from a corner handle to the pointer (world units): the opposite corner stays. */
export function resizeFromCorner(p: MockupPlacement, c: MockupCalib, aspect: number, corner: Corner, px: number, py: number): MockupPlacement {
  const r = artRect(p, c, aspect)
  const east = corner === 'ne' || corner === 'se'
  const south = corner === 'sw' || corner === 'se'
  const fx = east ? r.x : r.x + r.w
  const fy = south ? r.y : r.y + r.h
  const want = Math.max(Math.abs(px - fx), Math.abs(py - fy) / aspect)
  const w = Math.min(MAX_SCALE * c.maxW, Math.max(MIN_SCALE * c.maxW, want))
  const h = w * aspect
  return placementOf({ x: east ? fx : fx - w, y: south ? fy : fy - h, w, h }, c)
}

export function fromPrintMeasures(m: PrintMeasures, c: MockupCalib): MockupPlacement {
  return { scale: (m.widthCm * c.unitsPerCm) / c.maxW, x: m.offsetCm * c.unitsPerCm, y: c.collarY + m.collarCm * c.unitsPerCm - c.top }
}

export function toPrintMeasures(p: MockupPlacement, c: MockupCalib, aspect: number): PrintMeasures {
  const r = artRect(p, c, aspect)
  return { widthCm: (c.maxW * clampScale(p.scale)) / c.unitsPerCm, offsetCm: p.x / c.unitsPerCm, collarCm: (r.y - c.collarY) / c.unitsPerCm }
}
