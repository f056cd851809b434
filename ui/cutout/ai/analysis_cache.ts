// The AI operations already computed for the current picture, by engine, so switching methods back
// and forth never runs a model twice. Cleared when the picture changes.
import type { Backend } from '../../workers/inference_protocol'
import type { EngineId } from '../engine_ids'
import type { AiOp } from '../recipe'

export type Analysis = Readonly<{ op: AiOp; passes: 1 | 2; backend: Backend; headDone: boolean }>

export function createAnalysisCache() {
  const entries = new Map<EngineId, Analysis>()
  return {
    get: (e: EngineId) => entries.get(e) ?? null,
    set: (e: EngineId, a: Analysis) => void entries.set(e, a),
    clear: () => entries.clear(),
  }
}

export type AnalysisCache = ReturnType<typeof createAnalysisCache>
