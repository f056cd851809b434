// Texts and lengths of the viewer's overlays: the scale bar, the window size, the zoom label.
import { formatDecimal, formatFixed } from '../format'
import type { Rect } from './view_math'

export const SCALE_BAR_LENGTHS_CM = [0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50] as const

export type ScaleBar = Readonly<{ lengthCm: number; px: number; label: string }>

/** The longest length whose bar fits in min(150, 30 % of the viewport), else the smallest. */
export function scaleBar(pxPerCm: number, viewportWidth: number): ScaleBar {
  const limit = Math.min(150, 0.3 * viewportWidth)
  let lengthCm: number = SCALE_BAR_LENGTHS_CM[0]
  for (const l of SCALE_BAR_LENGTHS_CM) if (l * pxPerCm <= limit) lengthCm = l
  return { lengthCm, px: Math.max(8, lengthCm * pxPerCm), label: lengthLabel(lengthCm) }
}

export function lengthLabel(cm: number): string {
  if (cm >= 1) return `${formatDecimal(cm, 2)} cm`
  const mm = Math.round(cm * 100) / 10
  return `${Number.isInteger(mm) ? String(mm) : formatFixed(mm, 1)} mm`
}

export const windowLabel = (r: Rect) => `Janela: ${formatDecimal(r.w, 2)} × ${formatDecimal(r.h, 2)} cm`
export const zoomLabel = (zoom: number) => `${formatFixed(zoom, 1)}×`
