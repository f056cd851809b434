// The engine's reading of a settings record and the parameters each mode uses, resolved once in
// the engine (automatic big-dot side, colour protection, removal colour, tone rules, plan key) and
// read here, so the interface never re-implements a rule the renderer applies.
import { callEngine, takeResultText, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import type { DotShape, HalftoneSettings } from './settings'

export type ResolvedHalftone = Readonly<{
  settings: HalftoneSettings // the record as the engine reads it (repaired the same way)
  removeColor: string
  bigDots: 'dark' | 'light'
  protection: 'soft' | 'normal' | 'strong'
  planKey: string // a plan is rebuilt when this changes
  dotScreen: Readonly<{
    widthCm: number; heightCm: number; lpi: number; angleDeg: number; shape: DotShape
    contrast: number; brightness: number; gamma: number; detail: number; minDotMm: number
    inkColor: string | null; saturation: number; bigDots: 'dark' | 'light'; dotGain: number; maxCoverage: number
  }>
  selective: Readonly<Record<string, unknown> & { fadeMm: number | null; mode: 'selective' | 'remove' | 'original' }>
  blackOnly: Readonly<{
    widthCm: number; heightCm: number; tolerance: number; lpi: number; angleDeg: number
    maxCoverage: number; minDotMm: number
  }>
}>

export function resolveHalftone(m: EngineModule, s: HalftoneSettings, heightCm: number): ResolvedHalftone {
  withText(m, JSON.stringify(s), (ptr, length) => callEngine(m, '_kp_halftone_resolve', ptr, length, heightCm))
  return JSON.parse(takeResultText(m)) as ResolvedHalftone
}
