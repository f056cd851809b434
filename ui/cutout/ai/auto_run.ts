// The automatic removal run: from a click on "Remover fundo" to a new recipe in the tool's history.
// It reads the machine, tests for flat artwork, looks for faces, decides the engine, analyses with it
// (or the fallbacks) under a time limit, asks a second model when the first is unsure, repairs
// portraits, and leaves a notice and a diagnostics record. One run at a time: every start and
// cancel advances the run counter, and a step that finds it changed stops silently.
import { signal } from '@preact/signals'
import { WorkerCancelled, WorkerRefusal } from '../../engine/worker_client'
import type { Backend } from '../../workers/inference_protocol'
import type { Pixels } from '../cutout_engine'
import {
  decideEngine, ENGINE_NAMES, machineProfile, portraitFace, PROGRESS_TEXTS, protectedFace, readMemory,
  type CutMode, type EngineDecision, type FlatCut, type MachineProfile, type MemoryReading,
} from '../engine_choice'
import type { EngineId, FaceBox } from '../engine_ids'
import { configured, MODELS, type ModelSpec } from '../model_registry'
import { DEFAULT_REFINE, type AiOp, type CutRecipe } from '../recipe'
import { createAnalysisCache, type Analysis } from './analysis_cache'
import { createInferenceClient, resizeOnCanvas, type InferenceClient, type ModelEngine, type Resize } from './inference_client'
import { codeOf, InferenceError } from './inference_error'
import { agreement, doubtOf, isDoubtful, passesPortraitCheck } from './mask_checks'
import { checkBody, fillFace, hasLargeHole, headRegion, headWorthAnalysing, mergeHead, type NormRect } from './portrait_repairs'

export type AiState =
  | Readonly<{ kind: 'idle' }>
  | Readonly<{ kind: 'loading'; phase: 'download' | 'verify' | 'init'; loaded: number; total: number }>
  | Readonly<{ kind: 'running'; detail?: string }>
  | Readonly<{ kind: 'error'; message: string }>

export type RunDiagnostics = Readonly<{
  backend: Backend | 'cor'
  threads: number
  ms: number
  engine: EngineId
  mode: CutMode
  passes: number
  reason: string
}>

export type AutoRunDeps = Readonly<{
  /** The current picture (the tool's working raster), or null when there is none. */
  picture: () => Pixels | null
  recipe: () => CutRecipe
  push: (recipe: CutRecipe, label: string) => void
  /** The flat-artwork test on a 256-px thumbnail: the colour cut for flat art, else null. */
  flatCut: (thumbnail: Pixels) => Promise<FlatCut | null>
  /** Computes and installs the matte of the new recipe (the cut-out worker); rejects on failure. */
  matte?: (recipe: CutRecipe) => Promise<void>
  cancelMatte?: () => void
  client?: InferenceClient
  models?: Readonly<Record<ModelEngine, ModelSpec>>
  memory?: () => Promise<MemoryReading>
  resize?: Resize
  timeLimitMs?: number
  available?: () => string | null
}>

export const TIME_LIMIT_MS = 180000
const LABEL_AI = 'Remover fundo (IA)'
const LABEL_COLOUR = 'Remover fundo (fundo uniforme)'
export const TEXTS = Object.freeze({
  choosing: 'Escolhendo o melhor método para esta imagem…',
  dark: 'Fundo escuro: segunda análise realçando as sombras, para não perder detalhes pretos do objeto…',
  hair: 'Analisando os detalhes do cabelo…',
  refining: 'Refinando cabelos e bordas…',
  timeout: 'A análise está demorando demais e foi interrompida. Tente o método Econômico ou uma imagem menor.',
  noAnalysis: 'Não foi possível analisar esta imagem.',
  memory: 'Faltou memória para esta análise. Feche outros programas e tente de novo, ou use o método Econômico.',
  failed: 'Não foi possível remover o fundo.',
  colourDone: 'Fundo removido pela cor: a imagem é uma arte com fundo uniforme, então a IA nem foi necessária. Se algo sair errado, troque o método e analise de novo.',
  cancelled: 'Cancelado. O modelo baixado até aqui não é perdido se o download terminou.',
  otherMethods: ' Use a remoção por cor ou o pincel.',
})

/** Why the AI cannot run in this web view, or null. */
export function unavailableReason(g: { Worker?: unknown; WebAssembly?: unknown; crypto?: { subtle?: unknown } } = globalThis as never): string | null {
  if (typeof g.Worker === 'undefined') return 'Este navegador não permite rodar a IA em segundo plano (Web Worker).'
  if (typeof g.WebAssembly !== 'object' || g.WebAssembly == null) return 'Este navegador não tem WebAssembly, necessário para a IA.'
  if (!g.crypto?.subtle) return 'A IA exige uma conexão segura (https) para conferir o arquivo do modelo.'
  return null
}

const two = (v: number) => v.toFixed(2).replace('.', ',')

/** Seconds with at most one decimal, comma separator. */
export const seconds = (ms: number): string => String(Math.round(ms / 100) / 10).replace('.', ',')

export function doneNotice(engine: EngineId, ms: number, fresh: boolean, passes: number): string {
  const time = fresh ? `, ${seconds(ms)} s` : ', análise já feita antes'
  const dark = passes === 2 ? '; fundo escuro: detalhes pretos preservados com uma segunda análise' : ''
  return `Fundo removido (${ENGINE_NAMES[engine].toLowerCase()}${time}${dark}). Confira o resultado e corrija com Apagar e Restaurar; se preferir, troque o método e analise de novo.`
}

/** The message of a failed run, or null for a cancellation. */
export function failureMessage(e: unknown): string | null {
  if (codeOf(e) === 'cancelled' || e === STALE) return null
  if (e instanceof InferenceError || e instanceof WorkerRefusal) return e.message
  const text = e instanceof Error ? e.message : e == null ? '' : String(e)
  if (/memory|alloc/i.test(text)) return TEXTS.memory
  return text || TEXTS.failed
}

/** The region of `p` covered by `r` (normalised), at the picture's own resolution. */
export function cropPixels(p: Pixels, r: NormRect): Pixels {
  const x0 = Math.floor(r.x0 * p.width), y0 = Math.floor(r.y0 * p.height)
  const w = Math.max(1, Math.ceil(r.x1 * p.width) - x0), h = Math.max(1, Math.ceil(r.y1 * p.height) - y0)
  const data = new Uint8ClampedArray(w * h * 4)
  for (let y = 0; y < h; y++) data.set(p.data.subarray(((y0 + y) * p.width + x0) * 4, ((y0 + y) * p.width + x0 + w) * 4), y * w * 4)
  return { width: w, height: h, data }
}

function thumbnail(p: Pixels, resize: Resize): Pixels {
  const s = Math.min(1, 256 / Math.max(p.width, p.height))
  return resize(p, Math.max(1, Math.round(p.width * s)), Math.max(1, Math.round(p.height * s)))
}

const STALE = new Error('superseded')

function withTimeout<T>(work: Promise<T>, ms: number, onExpire: () => void): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined
  const expiry = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      onExpire()
      reject(new InferenceError('timeout', TEXTS.timeout))
    }, ms)
  })
  return Promise.race([work, expiry]).finally(() => clearTimeout(timer))
}

/** Failures that end the run at once: the next model would meet the same problem. */
const STOPS = new Set(['network', 'integrity', 'unsupported', 'timeout'])

export function createAutomaticRun(deps: AutoRunDeps) {
  const client = deps.client ?? createInferenceClient({ resize: deps.resize })
  const models = deps.models ?? MODELS
  const resize = deps.resize ?? resizeOnCanvas
  const limit = deps.timeLimitMs ?? TIME_LIMIT_MS
  const cache = createAnalysisCache()
  const state = signal<AiState>({ kind: 'idle' })
  const notice = signal<string | null>(null)
  const diagnostics = signal<RunDiagnostics | null>(null)
  let counter = 0

  async function runAutomatic(mode: CutMode, processorOnly = false): Promise<void> {
    const run = ++counter
    const alive = () => {
      if (run !== counter) throw STALE
    }
    notice.value = null
    const missing = (deps.available ?? unavailableReason)()
    if (missing) {
      state.value = { kind: 'error', message: missing + TEXTS.otherMethods }
      return
    }
    try {
      state.value = { kind: 'running', detail: TEXTS.choosing }
      const profile = machineProfile(await (deps.memory ?? readMemory)())
      alive()
      client.setMaxThreads(profile.maxThreads)
      const picture = deps.picture()
      if (!picture) throw new Error(TEXTS.failed)
      const flat = mode === 'auto' || mode === 'eco' ? await deps.flatCut(thumbnail(picture, resize)) : null
      alive()
      let faces: FaceBox[] = []
      let faceNote = ''
      if (mode !== 'objects' && !flat)
        faces = await client.detectFaces(picture).catch((e) => {
          if (codeOf(e) === 'cancelled') throw e
          faceNote = `; sem detecção de rosto (${e instanceof Error ? e.message : String(e)})`
          return []
        })
      alive()
      const decided = decideEngine(mode, faces, flat, profile)
      const decision = { ...decided, reason: decided.reason + faceNote }
      if (decision.engine === 'color' && flat) return colourShortcut(mode, flat, decision)
      await analysedRun(run, alive, mode, processorOnly, profile, picture, faces, decision)
    } catch (e) {
      if (run !== counter) return
      const message = failureMessage(e)
      state.value = message == null ? { kind: 'idle' } : { kind: 'error', message }
    }
  }

  function colourShortcut(mode: CutMode, flat: FlatCut, decision: EngineDecision): void {
    const current = deps.recipe()
    const ops = [...current.ops.filter((o) => o.kind !== 'ai'), flat.op]
    deps.push(Object.freeze({ ...current, ops: Object.freeze(ops) }), LABEL_COLOUR)
    diagnostics.value = { backend: 'cor', threads: 0, ms: 0, engine: 'color', mode, passes: 1, reason: decision.reason }
    state.value = { kind: 'idle' }
    notice.value = TEXTS.colourDone
    client.releaseAfter(0)
  }

  async function analysedRun(
    run: number, alive: () => void, mode: CutMode, processorOnly: boolean, profile: MachineProfile,
    picture: Pixels, faces: FaceBox[], decision: EngineDecision,
  ): Promise<void> {
    const prefer = processorOnly || !profile.heavyOk ? 'wasm' : 'auto'
    const q = protectedFace(faces)
    const portraitFaceFound = portraitFace(faces) != null
    let reason = decision.reason
    let totalMs = 0
    let lastBackend: Backend = 'wasm'

    const analyse = async (engine: ModelEngine, region: Pixels = picture, cacheIt = true): Promise<{ a: Analysis; ms: number; fresh: boolean }> => {
      const cached = cacheIt ? cache.get(engine) : null
      if (cached) return { a: cached, ms: 0, fresh: false }
      const spec = models[engine]
      state.value = { kind: 'loading', phase: 'download', loaded: 0, total: spec.bytes }
      await client.prepare(engine, (phase, loaded, total) => {
        if (run === counter) state.value = { kind: 'loading', phase, loaded, total }
      }, prefer)
      alive()
      state.value = { kind: 'running', detail: region === picture ? PROGRESS_TEXTS[engine] : TEXTS.hair }
      await new Promise((ok) => setTimeout(ok, 30))
      alive()
      const seg = await withTimeout(client.segment(region, (pass) => {
        if (pass === 'escura' && run === counter) state.value = { kind: 'running', detail: TEXTS.dark }
      }), limit, () => client.cancel())
      alive()
      const op: AiOp = { kind: 'ai', prob: seg.prob, w: seg.w, h: seg.h, model: engine, matting: true, decision: '' }
      const a: Analysis = { op, passes: seg.passes, backend: seg.backend, headDone: false }
      if (cacheIt) cache.set(engine, a)
      lastBackend = seg.backend
      return { a, ms: seg.ms, fresh: true }
    }

    // The engine, then the fallbacks; entries without a configured file are skipped.
    const candidates = [decision.engine, ...decision.fallbacks].filter((e, i, all): e is ModelEngine => e !== 'color' && all.indexOf(e) === i)
    const usable = candidates.filter((e) => configured(models[e]))
    for (const e of candidates) if (!usable.includes(e)) reason += `; ${e} sem arquivo de modelo instalado (ignorado)`
    let used: ModelEngine | null = null
    let result: { a: Analysis; ms: number; fresh: boolean } | null = null
    let lastFailure: unknown = null
    for (const [i, engine] of usable.entries()) {
      try {
        const r = await analyse(engine)
        if (engine === 'portrait' && i < usable.length - 1 && !passesPortraitCheck(r.a.op, q)) continue
        used = engine
        result = r
        break
      } catch (e) {
        if (e === STALE || codeOf(e) === 'cancelled') throw e
        if (STOPS.has(codeOf(e))) throw e
        lastFailure = e
      }
    }
    if (!used || !result) throw lastFailure ?? new InferenceError('inference', TEXTS.noAnalysis)
    totalMs += result.ms
    let analysis = result.a
    let fresh = result.fresh

    if (mode === 'auto' && !portraitFaceFound && (used === 'standard' || used === 'light') && configured(models.portrait)) {
      const d1 = doubtOf(analysis.op).doubt
      if (isDoubtful(d1)) {
        try {
          const second = await analyse('portrait')
          const d2 = doubtOf(second.a.op).doubt
          const agree = agreement(analysis.op, second.a.op)
          if (d2 < d1 && (d1 > 1 || agree >= 0.8)) {
            reason += `; segunda opinião: dúvida ${two(d1)} → ${two(d2)}, concordância ${two(agree)}`
            totalMs += second.ms
            analysis = second.a
            used = 'portrait'
            fresh = fresh || second.fresh
          }
        } catch (e) {
          if (e === STALE || codeOf(e) === 'cancelled') throw e
        }
      }
    }
    if (used !== decision.engine) reason += `; usado ${used} (plano B)`

    let op = analysis.op
    if (used === 'portrait' && q) {
      if (!analysis.headDone) {
        const region = headRegion(q)
        if (headWorthAnalysing(region, picture.width, picture.height)) {
          try {
            const head = await analyse('portrait', cropPixels(picture, region), false)
            const merged = mergeHead(op, head.a.op, region)
            if (merged) {
              op = { ...op, prob: merged.prob, w: merged.w, h: merged.h }
              totalMs += head.ms
              reason += '; cabeça analisada de novo'
            }
          } catch (e) {
            if (e === STALE || codeOf(e) === 'cancelled') throw e
          }
          analysis = { ...analysis, op, headDone: true }
          cache.set('portrait', analysis)
        }
      }
      let repaired = fillFace(op, q)
      const other = decision.fallbacks.find((e): e is ModelEngine => e !== 'portrait' && e !== 'color' && configured(models[e]))
      if (other && (profile.tier !== 'low' || hasLargeHole(repaired))) {
        try {
          const body = await analyse(other)
          repaired = checkBody(repaired, body.a.op, q)
          totalMs += body.ms
          reason += `; corpo conferido com ${other}`
        } catch (e) {
          if (e === STALE || codeOf(e) === 'cancelled') throw e
        }
      }
      op = { ...op, prob: repaired.prob, w: repaired.w, h: repaired.h, decision: reason, face: q }
    } else op = q ? { ...op, decision: reason, face: q } : { ...op, decision: reason }

    const current = deps.recipe()
    const refine = current.refine.smooth === DEFAULT_REFINE.smooth ? { ...current.refine, smooth: 0 } : current.refine
    const recipe: CutRecipe = Object.freeze({ ...current, refine: Object.freeze(refine), ops: Object.freeze([Object.freeze(op), ...current.ops.filter((o) => o.kind !== 'ai')]) })
    if (deps.matte) {
      state.value = { kind: 'running', detail: TEXTS.refining }
      try {
        await deps.matte(recipe)
      } catch (e) {
        if (e instanceof WorkerCancelled) throw e
      }
      alive()
    }
    deps.push(recipe, LABEL_AI)
    diagnostics.value = { backend: lastBackend, threads: client.info()?.threads ?? 1, ms: totalMs, engine: used, mode, passes: analysis.passes, reason }
    state.value = { kind: 'idle' }
    notice.value = doneNotice(used, totalMs, fresh, analysis.passes)
    client.releaseAfter(profile.releaseMs)
  }

  function cancelAutomatic(): void {
    counter++
    client.cancel()
    deps.cancelMatte?.()
    state.value = { kind: 'idle' }
    notice.value = TEXTS.cancelled
  }

  /** A new picture: everything running stops, the analyses are forgotten. */
  function pictureChanged(): void {
    counter++
    client.cancel()
    deps.cancelMatte?.()
    cache.clear()
    state.value = { kind: 'idle' }
  }

  return { state, notice, diagnostics, runAutomatic, cancelAutomatic, pictureChanged, dispose: () => (counter++, client.dispose()) }
}

export type AutomaticRun = ReturnType<typeof createAutomaticRun>
