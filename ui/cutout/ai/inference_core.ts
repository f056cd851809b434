// The inference worker's state and work, apart from the worker itself so a Node script can run the
// same code: the ONNX runtime loaded once, at most one open session, the back end chosen (graphics
// when allowed and offered, else the processor) with the fallback to the processor, runs, and the
// face detector in a session of its own for each request.
import type * as Ort from 'onnxruntime-web'
import type { Backend, BackendInfo, FaceFile, InferenceReply, LoadPhase, ModelFile, SegmentSpec } from '../../workers/inference_protocol'
import type { Pixels } from '../cutout_engine'
import { mergeDarkPass } from './dark_merge'
import { InferenceError } from './inference_error'
import { modelBytes, sha256Hex, type BytesEnv } from './model_bytes'
import { borderMedian, brightened, DARK_MEDIAN, decodeOutput, inputTensor, luminance } from './tensors'

export type OrtModule = typeof Ort

export type CoreEnv = BytesEnv & Readonly<{
  loadRuntime: (ortBase: string) => Promise<OrtModule>
  hasWebAssembly: boolean
  isolated: boolean
  processors: number | null
  gpuAdapter: () => Promise<boolean>
  /** Unsolicited messages (`backend`) for the request being served. */
  post: (reply: InferenceReply) => void
}>

type Open = { session: Ort.InferenceSession; input: string; model: ModelFile; cacheName: string; backend: Backend; threads: number }

const MEMORY = /alloc|memory|out of/i
const textOf = (e: unknown) => (e instanceof Error ? e.message : String(e))

export function threadCount(isolated: boolean, processors: number | null, cap: number): number {
  if (!isolated) return 1
  return Math.min(cap, Math.max(1, Math.floor((processors ?? 4) / 2)))
}

export function createInferenceCore(env: CoreEnv) {
  let ort: OrtModule | null = null
  let open: Open | null = null
  let cap = 4

  async function runtime(ortBase: string): Promise<OrtModule> {
    if (!env.hasWebAssembly) throw new InferenceError('unsupported', 'Este navegador não tem WebAssembly.')
    if (!ort) {
      const m = await env.loadRuntime(ortBase)
      m.env.wasm.wasmPaths = ortBase
      m.env.logLevel = 'error'
      ort = m
    }
    return ort
  }

  async function createSession(m: OrtModule, bytes: Uint8Array, backend: Backend, threads: number): Promise<Ort.InferenceSession> {
    m.env.wasm.numThreads = threads
    return m.InferenceSession.create(bytes, { executionProviders: [backend], graphOptimizationLevel: 'all', logSeverityLevel: 3 })
  }

  async function processorSession(m: OrtModule, bytes: Uint8Array, threads: number): Promise<Ort.InferenceSession> {
    try {
      return await createSession(m, bytes, 'wasm', threads)
    } catch (e) {
      if (MEMORY.test(textOf(e))) throw new InferenceError('memory', 'Não houve memória suficiente para carregar o modelo.')
      throw e
    }
  }

  async function init(id: number, model: ModelFile, ortBase: string, cacheName: string, prefer: 'auto' | 'wasm', maxThreads: number): Promise<BackendInfo> {
    cap = maxThreads
    const m = await runtime(ortBase)
    if (open && open.model.url === model.url && open.cacheName === cacheName && !(prefer === 'wasm' && open.backend === 'webgpu'))
      return { backend: open.backend, threads: open.threads, isolated: env.isolated, fromCache: true }
    const progress = (phase: LoadPhase, loaded: number, total: number) => env.post({ type: 'progress', id, phase, loaded, total })
    const { bytes, fromCache } = await modelBytes(model, cacheName, env, progress)
    progress('init', model.bytes, model.bytes)
    await release()
    let backend: Backend = model.wasmOnly || prefer === 'wasm' ? 'wasm' : (await env.gpuAdapter()) ? 'webgpu' : 'wasm'
    let threads = backend === 'webgpu' ? 1 : threadCount(env.isolated, env.processors, cap)
    let session: Ort.InferenceSession
    if (backend === 'webgpu') {
      try {
        session = await createSession(m, bytes, 'webgpu', 1)
      } catch (e) {
        env.post({ type: 'backend', id, backend: 'wasm', reason: textOf(e) })
        backend = 'wasm'
        threads = threadCount(env.isolated, env.processors, cap)
        session = await processorSession(m, bytes, threads)
      }
    } else session = await processorSession(m, bytes, threads)
    open = { session, input: session.inputNames[0], model, cacheName, backend, threads }
    return { backend, threads, isolated: env.isolated, fromCache }
  }

  async function runOnce(o: Open, input: Float32Array, w: number, h: number): Promise<Float32Array> {
    const m = ort!
    const outputs = await o.session.run({ [o.input]: new m.Tensor('float32', input, [1, 3, h, w]) })
    try {
      const first = outputs[o.session.outputNames[0]]
      return new Float32Array((await first.getData()) as Float32Array)
    } finally {
      for (const t of Object.values(outputs)) t.dispose()
    }
  }

  async function run(id: number, input: Float32Array, w: number, h: number): Promise<{ data: Float32Array; ms: number; backend: Backend }> {
    const o = open
    if (!o) throw new InferenceError('inference', 'O modelo ainda não foi carregado.')
    const start = env.now()
    try {
      return { data: await runOnce(o, input, w, h), ms: env.now() - start, backend: o.backend }
    } catch (e) {
      const text = textOf(e)
      if (o.backend === 'wasm') {
        if (MEMORY.test(text)) throw new InferenceError('memory', 'Não houve memória suficiente para analisar a imagem.')
        throw new InferenceError('inference', `Falha ao analisar a imagem: ${text.slice(0, 200)}`)
      }
      env.post({ type: 'backend', id, backend: 'wasm', reason: text.slice(0, 300) })
      const { bytes } = await modelBytes(o.model, o.cacheName, env, () => {})
      await release()
      const threads = threadCount(env.isolated, env.processors, cap)
      const session = await processorSession(ort!, bytes, threads)
      open = { ...o, session, input: session.inputNames[0], backend: 'wasm', threads }
      return { data: await runOnce(open, input, w, h), ms: env.now() - start, backend: 'wasm' }
    }
  }

  /** The mask of a picture drawn at the model's input size, with the dark-background second pass
   *  (square inputs whose border is dark) merged in. */
  async function segment(id: number, p: Pixels, spec: SegmentSpec): Promise<{ prob: Uint8Array; ms: number; backend: Backend; passes: 1 | 2 }> {
    const n = p.width * p.height
    env.post({ type: 'pass', id, pass: 'primeira' })
    const first = await run(id, inputTensor(p, spec.mean, spec.std), p.width, p.height)
    const prob = decodeOutput(first.data, spec.output, n)
    if (!spec.darkPass || p.width !== p.height) return { prob, ms: first.ms, backend: first.backend, passes: 1 }
    const lum = luminance(p)
    if (borderMedian(lum, p.width) >= DARK_MEDIAN) return { prob, ms: first.ms, backend: first.backend, passes: 1 }
    env.post({ type: 'pass', id, pass: 'escura' })
    const second = await run(id, inputTensor(brightened(p), spec.mean, spec.std), p.width, p.height)
    const merged = mergeDarkPass(prob, decodeOutput(second.data, spec.output, n), lum, p.width)
    return { prob: merged, ms: first.ms + second.ms, backend: second.backend, passes: 2 }
  }

  async function faces(face: FaceFile, ortBase: string, maxThreads: number, input: Float32Array, w: number, h: number) {
    cap = maxThreads
    const m = await runtime(ortBase)
    const start = env.now()
    let response: Response
    try {
      response = await env.fetch(face.url, { cache: 'no-store' })
    } catch {
      throw new InferenceError('network', 'Detector de rosto indisponível (HTTP 0).')
    }
    if (!response.ok) throw new InferenceError('network', `Detector de rosto indisponível (HTTP ${response.status}).`)
    const bytes = new Uint8Array(await response.arrayBuffer())
    if (bytes.length !== face.bytes || (await sha256Hex(env.subtle, bytes)) !== face.sha256.toLowerCase())
      throw new InferenceError('integrity', 'O detector de rosto não confere com o SHA-256 esperado.')
    const session = await createSession(m, bytes, 'wasm', threadCount(env.isolated, env.processors, cap))
    try {
      const out = await session.run({ [session.inputNames[0]]: new m.Tensor('float32', input, [1, 3, h, w]) })
      const boxes = new Float32Array((await out.boxes.getData()) as Float32Array)
      const scores = new Float32Array((await out.scores.getData()) as Float32Array)
      for (const t of Object.values(out)) t.dispose()
      return { boxes, scores, ms: env.now() - start }
    } finally {
      await session.release()
    }
  }

  async function release(): Promise<void> {
    const o = open
    open = null
    await o?.session.release().catch(() => {})
  }

  return { init, run, segment, faces, release }
}
