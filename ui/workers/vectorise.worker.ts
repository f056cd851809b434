/// <reference lib="webworker" />
// The vectorise worker ("vetorizacao"): created on the first run and kept between runs. Every run
// reports "load" before the engine is made ready (a failed load is tried again on the next run),
// then its phases, then one "done" or error reply. Cancelling terminates it.
import { assertNever } from '../engine/assert_never'
import { loadEngine } from '../engine/module'
import { planIn, vectoriseIn } from '../vector/vectorise_engine'
import type { VectoriseReply, VectoriseRequest } from './vectorise_protocol'
import { serveRequests } from './serve'

async function handle(req: VectoriseRequest): Promise<[VectoriseReply, Transferable[]]> {
  switch (req.type) {
    case 'run': {
      const post = (phase: 'load' | 'prepare' | 'trace' | 'finish') => self.postMessage({ type: 'phase', id: req.id, phase })
      post('load')
      const m = await loadEngine()
      return [{ type: 'done', id: req.id, ...vectoriseIn(m, req, post) }, []]
    }
    case 'plan':
      return [{ type: 'plan', id: req.id, plan: planIn(await loadEngine(), req.analysisJson, req.settingsJson) }, []]
    default:
      return assertNever(req)
  }
}

serveRequests(handle)
