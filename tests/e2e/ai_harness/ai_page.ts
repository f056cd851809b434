// The inference client and the automatic run on their own, over models the test serves under
// /models/ (their sizes and digests given by the test): pictures are drawn here, results and the
// run's states are recorded for the test to read.
import { effect } from '@preact/signals'
import { closeCutPicture, flatCut, openCutPicture, renderCut } from '../../../ui/cutout/cutout_engine'
import { createAutomaticRun, type AutoRunDeps } from '../../../ui/cutout/ai/auto_run'
import { createInferenceClient, type ModelEngine } from '../../../ui/cutout/ai/inference_client'
import { codeOf } from '../../../ui/cutout/ai/inference_error'
import { doubtOf } from '../../../ui/cutout/ai/mask_checks'
import type { CutMode } from '../../../ui/cutout/engine_choice'
import { MODELS, type ModelSpec } from '../../../ui/cutout/model_registry'
import { EMPTY_RECIPE, type AiOp, type CutRecipe } from '../../../ui/cutout/recipe'
import type { Pixels } from '../../../ui/cutout/cutout_engine'
import { loadEngine } from '../../../ui/engine/module'

type FileInfo = { file: string; bytes: number; sha256: string | null }
type Setup = { models: Partial<Record<ModelEngine, FileInfo>>; face?: FileInfo; timeLimitMs?: number; memory?: { totalMb: number; availMb: number } }

/** Pictures: `object` a dark square on white, `dark` a light square on near-black, `flat` a flat logo on white. */
function picture(kind: 'object' | 'dark' | 'flat' | 'blank', w = 640, h = 480): Pixels {
  const c = new OffscreenCanvas(w, h)
  const g = c.getContext('2d')!
  g.fillStyle = kind === 'dark' ? '#080808' : '#ffffff'
  g.fillRect(0, 0, w, h)
  if (kind === 'object') {
    const grad = g.createLinearGradient(0, 0, w, h)
    grad.addColorStop(0, '#302820')
    grad.addColorStop(1, '#202838')
    g.fillStyle = grad
    g.fillRect(w * 0.25, h * 0.25, w * 0.5, h * 0.5)
    for (let i = 0; i < 400; i++) {
      g.fillStyle = `hsl(${(i * 37) % 360} 40% ${85 + (i % 10)}%)`
      g.fillRect((i * 97) % w, (i * 61) % h, 3, 3)
    }
  } else if (kind === 'dark') {
    g.fillStyle = '#f0f0f0'
    g.fillRect(w * 0.3, h * 0.3, w * 0.4, h * 0.4)
  } else if (kind === 'flat') {
    g.fillStyle = '#c0392b'
    g.beginPath()
    g.arc(w / 2, h / 2, h / 3, 0, Math.PI * 2)
    g.fill()
  }
  return { width: w, height: h, data: g.getImageData(0, 0, w, h).data }
}

function specs(s: Setup): Record<ModelEngine, ModelSpec> {
  const out = { ...MODELS }
  for (const id of Object.keys(MODELS) as ModelEngine[]) {
    const f = s.models[id]
    out[id] = f ? { ...MODELS[id], file: f.file, bytes: f.bytes, sha256: f.sha256 } : { ...MODELS[id], sha256: null }
  }
  return out
}

const faceOf = (s: Setup) => (s.face ? { url: `/models/${s.face.file}`, bytes: s.face.bytes, sha256: s.face.sha256 } : undefined)

let client: ReturnType<typeof createInferenceClient> | null = null
const progress: string[] = []

const api = {
  progress,
  newClient(s: Setup) {
    client?.dispose()
    client = createInferenceClient({ models: specs(s), face: faceOf(s) })
    progress.length = 0
  },
  async prepare(engine: ModelEngine, prefer: 'auto' | 'wasm' = 'auto') {
    try {
      return await client!.prepare(engine, (phase, loaded, total) => progress.push(`${phase} ${loaded}/${total}`), prefer)
    } catch (e) {
      return { error: (e as Error).message, code: codeOf(e) }
    }
  },
  async segment(kind: 'object' | 'dark') {
    const passes: string[] = []
    const r = await client!.segment(picture(kind), (p) => passes.push(p))
    const at = (x: number, y: number) => r.prob[Math.floor(y * r.h) * r.w + Math.floor(x * r.w)]
    return { w: r.w, h: r.h, passes: r.passes, heard: passes, centre: at(0.5, 0.5), corner: at(0.05, 0.05), backend: r.backend }
  },
  async faces(kind: 'dark' | 'blank') {
    return client!.detectFaces(picture(kind))
  },
  cancel: () => client!.cancel(),
  info: () => client!.info(),
  async cacheEntries() {
    const c = await caches.open('bv-bg-models-v1')
    return Promise.all((await c.keys()).map(async (k) => {
      const r = (await c.match(k))!
      return { url: k.url, length: r.headers.get('content-length'), digest: r.headers.get('x-kp-sha256') }
    }))
  },
  async putCache(file: string, bytes: number[], digest: string) {
    const c = await caches.open('bv-bg-models-v1')
    await c.put(`https://modelos.kolmipro.invalid/${file}`, new Response(new Uint8Array(bytes), {
      headers: { 'content-length': String(bytes.length), 'x-kp-sha256': digest },
    }))
  },
  async clearCache() {
    await caches.delete('bv-bg-models-v1')
  },
  /** One automatic run; resolves with the states it went through, the pushes, notice and diagnostics. */
  async autoRun(s: Setup, kind: 'object' | 'dark' | 'flat', mode: CutMode, again = false, cancelAfterMs: number | null = null) {
    const pushes: { label: string; ops: string[]; decision: string | null }[] = []
    const states: string[] = []
    let recipe: CutRecipe = EMPTY_RECIPE
    const pic = picture(kind)
    const deps: AutoRunDeps = {
      picture: () => pic,
      recipe: () => recipe,
      push: (r, label) => {
        recipe = r
        pushes.push({ label, ops: r.ops.map((o) => (o.kind === 'ai' ? `ai:${o.model}:${o.w}x${o.h}` : `color:${o.hex}`)), decision: r.ops[0]?.kind === 'ai' ? r.ops[0].decision : null })
      },
      flatCut: async (thumb) => flatCut(await loadEngine(), thumb).cut,
      models: specs(s),
      client: createInferenceClient({ models: specs(s), face: faceOf(s) }),
      memory: async () => ({ totalMb: s.memory?.totalMb ?? 16000, availMb: s.memory?.availMb ?? 5000, deviceMemoryGb: null, cores: 4, source: 'desktop' }),
      timeLimitMs: s.timeLimitMs,
    }
    const run = createAutomaticRun(deps)
    const stop = effect(() => {
      const st = run.state.value
      states.push(st.kind === 'loading' ? `loading ${st.phase}` : st.kind === 'running' ? `running ${st.detail ?? ''}` : st.kind === 'error' ? `error ${st.message}` : 'idle')
    })
    const frames: number[] = []
    let last = performance.now(), going = true
    const tick = (t: number) => {
      frames.push(t - last)
      last = t
      if (going) requestAnimationFrame(tick)
    }
    requestAnimationFrame(tick)
    const started = run.runAutomatic(mode)
    if (cancelAfterMs != null) setTimeout(() => run.cancelAutomatic(), cancelAfterMs)
    await started
    if (again) await run.runAutomatic(mode)
    going = false
    stop()
    return { states, pushes, notice: run.notice.value, diagnostics: run.diagnostics.value, longestFrame: Math.max(0, ...frames) }
  },
}

/** A grey mask stretched to w × h with smoothing, as the renderer's input would look unrefined. */
function stretched(prob: Uint8Array, mw: number, mh: number, w: number, h: number): Uint8Array {
  const src = new OffscreenCanvas(mw, mh)
  const rgba = new Uint8ClampedArray(mw * mh * 4)
  for (let i = 0; i < mw * mh; i++) rgba.set([prob[i], prob[i], prob[i], 255], 4 * i)
  src.getContext('2d')!.putImageData(new ImageData(rgba, mw, mh), 0, 0)
  const dst = new OffscreenCanvas(w, h).getContext('2d')!
  dst.imageSmoothingQuality = 'high'
  dst.drawImage(src, 0, 0, w, h)
  const d = dst.getImageData(0, 0, w, h).data
  return Uint8Array.from({ length: w * h }, (_, i) => d[4 * i])
}

async function readPicture(src: string): Promise<Pixels> {
  const bmp = await createImageBitmap(await (await fetch(src)).blob())
  const g = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d')!
  g.drawImage(bmp, 0, 0)
  return { width: bmp.width, height: bmp.height, data: g.getImageData(0, 0, bmp.width, bmp.height).data }
}

/** IoU of alpha ≥ 128 and the mean absolute alpha error (0..255) against the true alpha. */
function score(alpha: (i: number) => number, truth: Pixels) {
  let inter = 0, union = 0, err = 0
  const n = truth.width * truth.height
  for (let i = 0; i < n; i++) {
    const a = alpha(i), t = truth.data[4 * i + 3]
    if (a >= 128 && t >= 128) inter++
    if (a >= 128 || t >= 128) union++
    err += Math.abs(a - t)
  }
  return { iou: union ? inter / union : 1, mae: err / n }
}

/** A cut-out result drawn over a flat colour, as PNG bytes, to look at. */
async function overColour(rgba: Uint8ClampedArray<ArrayBuffer>, w: number, h: number, colour: string): Promise<Uint8Array> {
  const view = new OffscreenCanvas(w, h)
  const g = view.getContext('2d')!
  g.fillStyle = colour
  g.fillRect(0, 0, w, h)
  g.drawImage(await createImageBitmap(new ImageData(rgba, w, h)), 0, 0)
  return new Uint8Array(await (await view.convertToBlob({ type: 'image/png' })).arrayBuffer())
}

let benchClient: ReturnType<typeof createInferenceClient> | null = null

/** One automatic run with the installed models on a composite whose true alpha is `truthSrc`:
 *  the raw model mask and the run's rendered result scored, times, the longest frame, and the
 *  result drawn over grey as a PNG data address. */
/** One automatic run with the installed models on `pic`, timed, with the page's longest frame
 *  while it ran; `error` is the run's message when it pushed no result. */
async function timedRun(pic: Awaited<ReturnType<typeof readPicture>>, mode: CutMode) {
  benchClient ??= createInferenceClient()
  let pushed: CutRecipe | null = null
  const run = createAutomaticRun({
    picture: () => pic, recipe: () => EMPTY_RECIPE, push: (r) => void (pushed = r),
    flatCut: async (thumb) => flatCut(await loadEngine(), thumb).cut, client: benchClient,
    memory: async () => ({ totalMb: 16000, availMb: 5000, deviceMemoryGb: null, cores: 4, source: 'desktop' }),
  })
  const frames: number[] = []
  let last = performance.now(), going = true
  const tick = (t: number) => {
    frames.push(t - last)
    last = t
    if (going) requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
  const t0 = performance.now()
  await run.runAutomatic(mode)
  const wallMs = performance.now() - t0
  going = false
  const recipe = pushed as CutRecipe | null
  const error = recipe ? null : run.state.value.kind === 'error' ? run.state.value.message : 'sem resultado'
  return { run, recipe, wallMs, longestFrame: Math.max(0, ...frames), error }
}

async function benchRun(src: string, truthSrc: string, mode: CutMode) {
  const [pic, truth] = await Promise.all([readPicture(src), readPicture(truthSrc)])
  const { run, recipe, wallMs, longestFrame, error } = await timedRun(pic, mode)
  if (!recipe) return { error }
  const op = recipe.ops[0] as AiOp
  return {
    engine: op.model, diagnostics: run.diagnostics.value, wallMs, longestFrame,
    prob: base64(op.prob), w: op.w, h: op.h, ...(await scoreRecipe(pic, truth, recipe)),
  }
}

/** One automatic run on a photograph: the result over magenta as PNG bytes, times, the longest
 *  frame, the decision, and (with a reference matte, grey levels) the IoU and alpha error of the raw
 *  mask and of the result against it. */
async function photoRun(src: string, mode: CutMode, referenceSrc: string | null) {
  const pic = await readPicture(src)
  const { run, recipe, wallMs, longestFrame, error } = await timedRun(pic, mode)
  if (!recipe) return { error }
  const m = await loadEngine()
  const handle = openCutPicture(m, pic)
  const out = renderCut(m, handle, recipe).slice()
  closeCutPicture(m, handle)
  const png = await overColour(out, pic.width, pic.height, '#ff00ff')
  const ai = recipe.ops.find((o): o is AiOp => o.kind === 'ai')
  const doubt = ai ? doubtOf(ai).doubt : null
  let reference = null
  if (referenceSrc) {
    const ref = await readPicture(referenceSrc)
    const grey: Pixels = { width: ref.width, height: ref.height, data: ref.data.map((v, i) => ref.data[i - (i % 4)]) }
    const raw = ai ? stretched(ai.prob, ai.w, ai.h, pic.width, pic.height) : null
    reference = { raw: raw ? score((i) => raw[i], grey) : null, run: score((i) => out[4 * i + 3], grey) }
  }
  return { diagnostics: run.diagnostics.value, notice: run.notice.value, doubt, wallMs, longestFrame, png: Array.from(png), reference }
}

/** The run's steps after the model again, on a model mask saved by an earlier `benchRun`. */
async function benchReplay(src: string, truthSrc: string, prob: string, w: number, h: number) {
  const [pic, truth] = await Promise.all([readPicture(src), readPicture(truthSrc)])
  const op: AiOp = { kind: 'ai', prob: Uint8Array.from(atob(prob), (c) => c.charCodeAt(0)), w, h, model: 'standard', matting: true, decision: '' }
  return scoreRecipe(pic, truth, { ...EMPTY_RECIPE, refine: { ...EMPTY_RECIPE.refine, smooth: 0 }, ops: [op] })
}

function base64(bytes: Uint8Array): string {
  let s = ''
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return btoa(s)
}

/** The raw mask stretched, the guided mask alone (no edge refinement) and the recipe's rendered
 *  result scored against the truth, and the result drawn over grey as PNG bytes. */
async function scoreRecipe(pic: Pixels, truth: Pixels, recipe: CutRecipe) {
  const op = recipe.ops[0] as AiOp
  const raw = stretched(op.prob, op.w, op.h, pic.width, pic.height)
  const m = await loadEngine()
  const handle = openCutPicture(m, pic)
  const out = renderCut(m, handle, recipe).slice()
  const guided = renderCut(m, handle, { ...recipe, ops: [{ ...op, matting: false }] })
  const guidedScore = score((i) => guided[4 * i + 3], truth)
  closeCutPicture(m, handle)
  const png = await overColour(out, pic.width, pic.height, '#808080')
  return { raw: score((i) => raw[i], truth), guided: guidedScore, run: score((i) => out[4 * i + 3], truth), png: Array.from(png) }
}

/** The longest gap between animation frames over `ms` with nothing running: the page's own floor. */
function idleFrames(ms: number): Promise<number> {
  return new Promise((done) => {
    const start = performance.now()
    let last = start, longest = 0
    const tick = (t: number) => {
      longest = Math.max(longest, t - last)
      last = t
      if (t - start < ms) requestAnimationFrame(tick)
      else done(longest)
    }
    requestAnimationFrame(tick)
  })
}

Object.assign(window, { ai: { ...api, benchRun, benchReplay, photoRun, idleFrames } })
