// The page side of the inference worker: one model in memory at a time (another model terminates
// the worker first), the picture drawn to the model's input size and handed to the worker, which
// makes the tensor, reads the output back as an 8-bit mask and runs the dark-background second pass;
// the face detector; and the worker released a while after the last request.
import { WorkerCancelled, WorkerClient, WorkerRefusal } from '../../engine/worker_client'
import type { Backend, BackendInfo, FaceFile, InferenceReply, InferenceRequest, LoadPhase, ModelFile } from '../../workers/inference_protocol'
import type { Pixels } from '../cutout_engine'
import type { EngineId, FaceBox } from '../engine_ids'
import { FACE_DETECTOR, MODEL_CACHE, MODELS, ORT_BASE, modelFile, type ModelSpec } from '../model_registry'
import { decodeFaces, FACE_INPUT, faceTensor } from './faces'
import { CANCELLED, InferenceError } from './inference_error'
import { inputSize } from './tensors'

export type ModelEngine = Exclude<EngineId, 'color'>
export type Prefer = 'auto' | 'wasm'
export type LoadProgress = (phase: LoadPhase, loaded: number, total: number) => void
export type Segmentation = Readonly<{ prob: Uint8Array; w: number; h: number; ms: number; backend: Backend; passes: 1 | 2 }>
export type Resize = (p: Pixels, w: number, h: number) => Pixels

/** Draws the picture at w × h with high-quality smoothing (stretched, not letter-boxed). */
export function resizeOnCanvas(p: Pixels, w: number, h: number): Pixels {
  const src = new OffscreenCanvas(p.width, p.height)
  src.getContext('2d')!.putImageData(new ImageData(new Uint8ClampedArray(p.data), p.width, p.height), 0, 0)
  const dst = new OffscreenCanvas(w, h)
  const ctx = dst.getContext('2d')!
  ctx.imageSmoothingEnabled = true
  ctx.imageSmoothingQuality = 'high'
  ctx.drawImage(src, 0, 0, w, h)
  return { width: w, height: h, data: ctx.getImageData(0, 0, w, h).data }
}

export type InferenceClientOptions = Readonly<{
  create?: () => Worker
  models?: Readonly<Record<ModelEngine, ModelSpec>>
  face?: Readonly<{ url: string; bytes: number; sha256: string | null }>
  resize?: Resize
  /** Where model files are fetched from (the host's model scheme, else /models/ of the page). */
  modelBase?: () => string
}>

type Loaded = { engine: ModelEngine; prefer: Prefer; info: BackendInfo | null; pending: Promise<BackendInfo> | null }

const WORKER_FAILED = 'Não foi possível iniciar o processamento da IA neste navegador.'

export function createInferenceClient(options: InferenceClientOptions = {}) {
  const models = options.models ?? MODELS
  const face = options.face ?? FACE_DETECTOR
  const resize = options.resize ?? resizeOnCanvas
  const create = options.create ?? (() => new Worker(new URL('../../workers/inference.worker.ts', import.meta.url), { type: 'module' }))
  const worker = new WorkerClient<InferenceRequest, InferenceReply>(create, { failed: WORKER_FAILED, unexpected: WORKER_FAILED })
  let loaded: Loaded | null = null
  let maxThreads = 4
  let pending = 0
  let timer: ReturnType<typeof setTimeout> | null = null

  function stopTimer() {
    if (timer != null) clearTimeout(timer)
    timer = null
  }

  async function track<T>(work: () => Promise<T>): Promise<T> {
    stopTimer()
    pending++
    try {
      return await work()
    } catch (e) {
      // a worker that crashed or could not start fails its requests with a worker failure
      if (e instanceof WorkerRefusal || e instanceof WorkerCancelled || e instanceof InferenceError) throw e
      throw new InferenceError('worker', WORKER_FAILED)
    } finally {
      pending--
    }
  }

  function drop(reason: string) {
    stopTimer()
    loaded = null
    worker.cancel(reason)
  }

  function prepare(engine: ModelEngine, progress: LoadProgress = () => {}, prefer: Prefer = 'auto'): Promise<BackendInfo> {
    const l = loaded
    if (l && l.engine === engine) {
      const met = prefer !== 'wasm' || l.prefer === 'wasm' || l.info?.backend === 'wasm'
      if (l.info && met) return Promise.resolve(l.info)
      if (l.pending && l.prefer === prefer) return l.pending
    }
    if (l) drop(CANCELLED)
    const spec = models[engine]
    const file: ModelFile = modelFile(spec, options.modelBase?.())
    const entry: Loaded = { engine, prefer, info: null, pending: null }
    entry.pending = track(() =>
      worker.request({ type: 'init', model: file, ortBase: ORT_BASE, cacheName: MODEL_CACHE, prefer, maxThreads }, 'ready', [], (r) => {
        if (r.type === 'progress') progress(r.phase, r.loaded, r.total)
      }),
    ).then(
      ({ backend, threads, isolated, fromCache }) => {
        entry.info = { backend, threads, isolated, fromCache }
        entry.pending = null
        return entry.info
      },
      (e) => {
        if (loaded === entry) loaded = null
        throw e
      },
    )
    loaded = entry
    return entry.pending
  }

  /** The model's mask of `picture` at the model's input size; `pass` hears "primeira" and "escura". */
  async function segment(picture: Pixels, pass: (name: 'primeira' | 'escura') => void = () => {}): Promise<Segmentation> {
    const l = loaded
    if (!l || (!l.info && !l.pending)) throw new InferenceError('not-ready', 'O modelo ainda não foi carregado.')
    if (l.pending) await l.pending
    const spec = models[l.engine]
    const { w, h } = inputSize(spec.input, picture.width, picture.height)
    const drawn = resize(picture, w, h)
    const rgba = new Uint8ClampedArray(drawn.data)
    const darkPass = spec.darkPass && spec.input.kind === 'square'
    const r = await track(() =>
      worker.request({ type: 'segment', rgba, w, h, spec: { mean: spec.mean, std: spec.std, output: spec.output, darkPass } }, 'mask', [rgba.buffer], (m) => {
        if (m.type === 'pass') pass(m.pass)
        if (m.type === 'backend' && loaded?.info) loaded.info = { ...loaded.info, backend: 'wasm' }
      }),
    )
    return { prob: r.prob, w, h, ms: r.ms, backend: r.backend, passes: r.passes }
  }

  async function detectFaces(picture: Pixels): Promise<FaceBox[]> {
    if (!face.sha256) throw new InferenceError('network', 'Detector de rosto não instalado.')
    const input = faceTensor(resize(picture, FACE_INPUT.w, FACE_INPUT.h))
    const file: FaceFile = { url: face.url, bytes: face.bytes, sha256: face.sha256 }
    const r = await track(() =>
      worker.request({ type: 'faces', face: file, ortBase: ORT_BASE, maxThreads, input, w: FACE_INPUT.w, h: FACE_INPUT.h }, 'faces', [input.buffer]),
    )
    return decodeFaces(r.boxes, r.scores)
  }

  return {
    prepare,
    segment,
    detectFaces,
    setMaxThreads: (n: number) => void (maxThreads = Math.max(1, n)),
    /** Drops the worker (and its model) after `ms`, at once for 0, unless requests are pending. */
    releaseAfter(ms: number) {
      stopTimer()
      if (pending > 0) return
      if (ms <= 0) drop(CANCELLED)
      else timer = setTimeout(() => (pending > 0 ? undefined : drop(CANCELLED)), ms)
    },
    cancel: () => drop(CANCELLED),
    dispose: () => drop(CANCELLED),
    busy: () => pending > 0,
    info: () => (loaded?.info ? { engine: loaded.engine, ...loaded.info } : null),
  }
}

export type InferenceClient = ReturnType<typeof createInferenceClient>
