// What the panel reads from the halftone engine about the live settings: the parameters the engine
// resolves (removal colour, automatic big-dot side) and the summary of the live settings' plan
// on screen (statistics, difference histogram, dots), which the levels widget and "Detalhes do
// processamento" show, and the background removal of its source ("Fundo da imagem").
import { useEffect, useState } from 'preact/hooks'
import { resolveHalftone, type ResolvedHalftone } from '../../../halftone/engine_settings'
import type { HalftoneSettings } from '../../../halftone/settings'
import { loadEngine } from '../../../engine/module'
import { livePlan } from '../../workspace/halftone_preview'
import { backgroundRemovalLine, type PlanStats } from './panel_texts'

export type PlanDetails = Readonly<{
  kind: string
  dotCount: number
  minDotMm: number
  isolatedRemoved: number
  analysis: Readonly<{ w: number; h: number }> | null
  stats: PlanStats | null
  histogram: readonly number[] | null
}>

const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0)

/** The engine's plan summary as the panel reads it (missing fields read as absent or zero). */
export function readPlanDetails(v: Record<string, unknown>): PlanDetails {
  const a = v.analysis as { w?: unknown; h?: unknown } | null
  const st = v.stats as Record<string, unknown> | null
  const hist = Array.isArray(v.histogram) && v.histogram.length === 64 ? v.histogram.map(num) : null
  return {
    kind: String(v.kind ?? ''),
    dotCount: num(v.dotCount),
    minDotMm: num(v.minDotMm),
    isolatedRemoved: num(v.isolatedRemoved),
    analysis: a && typeof a === 'object' ? { w: num(a.w), h: num(a.h) } : null,
    stats: st && typeof st === 'object'
      ? { pixels: num(st.pixels), removed: num(st.removed), transition: num(st.transition), solid: num(st.solid), edges: num(st.edges) }
      : null,
    histogram: hist,
  }
}

/** The engine's resolution of the live settings; null until the engine has loaded. */
export function useResolved(cfg: HalftoneSettings, heightCm: number): ResolvedHalftone | null {
  const [resolved, setResolved] = useState<ResolvedHalftone | null>(null)
  useEffect(() => {
    let live = true
    loadEngine().then(
      (m) => live && setResolved(resolveHalftone(m, cfg, heightCm)),
      (e: unknown) => console.warn('halftone: ajustes não resolvidos', e),
    )
    return () => void (live = false)
  }, [cfg, heightCm])
  return resolved
}

/** The summary of the plan on screen (the last one stays while the next is built); null before the first. */
export function livePlanDetails(): PlanDetails | null {
  const plan = livePlan.value?.built.data.plan
  return plan ? readPlanDetails(plan as unknown as Record<string, unknown>) : null
}

/** The background removal's outcome for the plan on screen, once it was made with the live
 *  background options; null while removal is off or the plan is still on the old options. */
export function liveBackgroundLine(cfg: HalftoneSettings): string | null {
  const p = livePlan.value
  if (!p || !cfg.removeBg || !p.source.removeBg || p.source.tolerance !== cfg.tolerance) return null
  return backgroundRemovalLine(p.built.data.background)
}
