// The colour settings of the removal panel and its selection drafts (colours picked but not yet
// removed), turned into the recipe's colour operations.
import type { ColorMode, ColorOp, NormPoint } from './recipe'

export type ColorSettings = Readonly<{ tolerance: number; softness: number; mode: ColorMode; cleanup: number }>
export const DEFAULT_COLOR_SETTINGS: ColorSettings = Object.freeze({ tolerance: 25, softness: 45, mode: 'connected', cleanup: 50 })

export type SelectionDraft = Readonly<{
  hex: string
  seeds: readonly NormPoint[] // in the order they were clicked
  source: 'pick' | 'wand' // eyedropper or smart eraser
}>

export function draftsToOps(drafts: readonly SelectionDraft[], s: ColorSettings): ColorOp[] {
  return drafts.map((d) =>
    Object.freeze({
      kind: 'color' as const,
      hex: d.hex,
      seed: d.seeds[0],
      ...(s.mode === 'connected' && d.seeds.length > 1 ? { seeds: Object.freeze([...d.seeds]) } : {}),
      tolerance: s.tolerance,
      softness: s.softness,
      mode: s.mode,
      cleanup: s.cleanup,
    }),
  )
}
