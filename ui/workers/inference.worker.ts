/// <reference lib="webworker" />
// The inference worker: every neural network of the program runs here through ONNX Runtime Web,
// loaded from the embedded resources. One request at a time, in arrival order; large arrays are
// transferred. Terminating the worker drops the model.
import { assertNever } from '../engine/assert_never'
import { createInferenceCore, type OrtModule } from '../cutout/ai/inference_core'
import type { InferenceReply, InferenceRequest } from './inference_protocol'
import { serveRequests } from './serve'

const gpu = (navigator as { gpu?: { requestAdapter(): Promise<unknown> } }).gpu

const core = createInferenceCore({
  fetch: (url, init) => fetch(url, init),
  caches: typeof caches === 'undefined' ? null : caches,
  subtle: crypto.subtle,
  now: () => performance.now(),
  loadRuntime: (ortBase) => import(/* @vite-ignore */ `${ortBase}ort.webgpu.min.mjs`) as Promise<OrtModule>,
  hasWebAssembly: typeof WebAssembly === 'object',
  isolated: self.crossOriginIsolated === true,
  processors: navigator.hardwareConcurrency || null,
  gpuAdapter: async () => {
    try {
      return !!gpu && (await gpu.requestAdapter()) != null
    } catch {
      return false
    }
  },
  post: (reply) => self.postMessage(reply),
})

/** The runtime's folder as an absolute address (its own files are fetched from there). */
const base = (ortBase: string) => new URL(ortBase, self.location.href).href

async function handle(req: InferenceRequest): Promise<[InferenceReply, Transferable[]]> {
  switch (req.type) {
    case 'init':
      return [{ type: 'ready', id: req.id, ...(await core.init(req.id, req.model, base(req.ortBase), req.cacheName, req.prefer, req.maxThreads)) }, []]
    case 'run': {
      const r = await core.run(req.id, req.input, req.w, req.h)
      return [{ type: 'result', id: req.id, ...r }, [r.data.buffer]]
    }
    case 'segment': {
      const r = await core.segment(req.id, { width: req.w, height: req.h, data: req.rgba }, req.spec)
      return [{ type: 'mask', id: req.id, ...r }, [r.prob.buffer]]
    }
    case 'faces': {
      const r = await core.faces(req.face, base(req.ortBase), req.maxThreads, req.input, req.w, req.h)
      return [{ type: 'faces', id: req.id, ...r }, [r.boxes.buffer, r.scores.buffer]]
    }
    default:
      return assertNever(req)
  }
}

// One request at a time, in arrival order: a run waits for the model its `init` is still loading.
let queue: Promise<unknown> = Promise.resolve()
serveRequests((req: InferenceRequest) => {
  const answer = queue.then(() => handle(req))
  queue = answer.catch(() => {})
  return answer
})
