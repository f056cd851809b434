// The vectorise run and plan on the engine, the same in the worker and in tests: prepare, trace and
// finish are separate engine calls, so the phases are reported as they happen and the tracing is
// timed on its own. The source pixels are copied into module memory for the preparation only.
import { callEngine, takeResultText, withBytes, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import type { VectorisePhase, VectorisePlan, VectoriseResult, VectoriseRun } from '../workers/vectorise_protocol'

export function planIn(m: EngineModule, analysisJson: string, settingsJson: string): VectorisePlan {
  withText(m, analysisJson, (a, al) => withText(m, settingsJson, (s, sl) => callEngine(m, '_kp_vectorise_plan', a, al, s, sl)))
  return JSON.parse(takeResultText(m)) as VectorisePlan
}

/** The longer side at which the original (`nativeLong` px on its longer side; Infinity for an opened
 *  SVG, drawn at any size) is read again for a run of `planJson`, or 0 when the analysed image serves. */
export function sourceSideIn(m: EngineModule, analysisJson: string, planJson: string, nativeLong: number): number {
  withText(m, analysisJson, (a, al) => withText(m, planJson, (p, pl) => callEngine(m, '_kp_vectorise_source_side', a, al, p, pl, nativeLong)))
  return Number(takeResultText(m))
}

export function vectoriseIn(
  m: EngineModule,
  run: VectoriseRun,
  onPhase: (phase: VectorisePhase) => void,
  now: () => number = () => performance.now(),
): VectoriseResult {
  const start = now()
  onPhase('prepare')
  withBytes(m, new Uint8Array(run.rgba), (ptr) =>
    withText(m, run.analysisJson, (a, al) =>
      withText(m, run.planJson, (p, pl) => callEngine(m, '_kp_vectorise_prepare', ptr, run.width, run.height, a, al, p, pl)),
    ),
  )
  onPhase('trace')
  const traceStart = now()
  callEngine(m, '_kp_vectorise_trace')
  const traceMs = Math.round(now() - traceStart)
  onPhase('finish')
  callEngine(m, '_kp_vectorise_finish', run.physical?.widthMm ?? 0, run.physical?.heightMm ?? 0)
  const r = JSON.parse(takeResultText(m)) as Omit<VectoriseResult, 'stats'> & { stats: Omit<VectoriseResult['stats'], 'traceMs' | 'totalMs'> }
  return { ...r, stats: { ...r.stats, traceMs, totalMs: Math.round(now() - start) } }
}
