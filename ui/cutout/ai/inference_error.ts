// A failure of AI work with its kind: the worker throws it, the page reads the code back from the
// worker's error reply (WorkerRefusal.code) and the automatic run decides on it.
import { WorkerCancelled, WorkerRefusal } from '../../engine/worker_client'
import type { InferenceCode } from '../../workers/inference_protocol'

export class InferenceError extends Error {
  constructor(readonly code: InferenceCode, message: string) {
    super(message)
  }
}

export const CANCELLED = 'Cancelado.'

/** The code of any failure: its own, the one the worker sent, or `unknown`. */
export function codeOf(e: unknown): InferenceCode | 'cancelled' {
  if (e instanceof WorkerCancelled) return 'cancelled'
  if (e instanceof InferenceError) return e.code
  if (e instanceof WorkerRefusal && e.code) return e.code as InferenceCode
  return 'unknown'
}
