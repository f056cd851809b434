// The one owner of the removal tool's live state for the current picture: the recipe and its undo
// history, the in-use and declined flags, the chosen tool and brush, the colour settings and the
// selection drafts, the notice, and the rendered result with the drafts' preview. Every change of
// the recipe goes through `commit`; renders run in the "recorte" worker and answers for an older
// picture or an older request are dropped. A recipe with `enhance` first waits for the denoised
// picture from the "melhorar-imagem" worker ("Melhorando…", cancellable), which the comparison
// "Original × Melhorada" also shows; the "recorte" worker then keeps that picture as one of its own
// and renders the recipe on it without denoising again. The workspace reads the facts through fundo.ts.
import { batch, computed, effect, signal } from '@preact/signals'
import { createAutomaticRun } from '../../../cutout/ai/auto_run'
import { DEFAULT_COLOR_SETTINGS, draftsToOps, type ColorSettings, type SelectionDraft } from '../../../cutout/colour_removal'
import { flatCut, prepareRecipe } from '../../../cutout/cutout_engine'
import { DEFAULT_CUT_MODE, type CutMode } from '../../../cutout/engine_choice'
import { ENHANCE_CANCELLED, enhanceClient } from '../../../cutout/enhance_client'
import {
  appendOps,
  appendStroke,
  cutsAnything,
  DEFAULT_ENHANCE,
  DEFAULT_REFINE,
  EMPTY_RECIPE,
  enhanceKey,
  isEmptyRecipe,
  replaceLastOps,
  setEnhance,
  setRefine,
  type BrushStroke,
  type ColorOp,
  type CutOp,
  type CutRecipe,
  type EnhanceSettings,
  type RefineSettings,
} from '../../../cutout/recipe'
import { detectBorder, openPictures, previewDrafts, renderRecipe, renderRecipeWithAlpha } from '../../../cutout/recorte_client'
import { loadEngine } from '../../../engine/module'
import type { RasterImage, WorkImage } from '../../document/artwork'
import { commitToHistory, currentRecipe, startHistory, stepHistory, type CoalesceKind, type CutHistory } from './cut_history'
import { detectedNotice, draftsDoneNotice, draftsLabel, HISTORY_LABELS, NOTICES, pickedNotice, type CutTool } from './cut_texts'
import { createLiveBrush } from './live_brush'

export type BrushSettings = Readonly<{ mode: 'erase' | 'restore'; size: number; hardness: number; opacity: number }>
export type CutMethod = 'ai' | 'color'

export const DEFAULT_BRUSH: BrushSettings = Object.freeze({ mode: 'erase', size: 0.05, hardness: 0.7, opacity: 1 })
export const REBUILD_DEBOUNCE_MS = 140
export const PREVIEW_DELAY_MS = 90
export const ENHANCE_DELAY_MS = 220

type ToolState = Readonly<{
  key: number | null // load key of the picture this state belongs to
  history: CutHistory
  recipe: CutRecipe
  inUse: boolean
  declined: boolean
  tool: 'move' | 'pick' | 'wand' | 'brush'
  brush: BrushSettings
  colour: ColorSettings
  method: CutMethod
  mode: CutMode
  cpuOnly: boolean
  drafts: readonly SelectionDraft[]
  activeDraft: number
  notice: string
  lastGroup: readonly CutOp[] | null // the operations of the last colour removal, adjusted by the sliders
  enhanceQueued: EnhanceSettings | null
}>

const freshState = (key: number | null): ToolState => ({
  key,
  history: startHistory(),
  recipe: EMPTY_RECIPE,
  inUse: false,
  declined: false,
  tool: 'move',
  brush: DEFAULT_BRUSH,
  colour: DEFAULT_COLOR_SETTINGS,
  method: 'ai',
  mode: DEFAULT_CUT_MODE,
  cpuOnly: false,
  drafts: [],
  activeDraft: 0,
  notice: '',
  lastGroup: null,
  enhanceQueued: null,
})

/** The unapplied work on a picture, as a tab's snapshot keeps it: the live recipe (with a queued
 *  enhancement), the use flags and the selection drafts. */
export type CutWork = Readonly<{ recipe: CutRecipe; use: boolean; declined: boolean; draft: readonly SelectionDraft[] }>
type CommittedCut = Readonly<{ recipe: CutRecipe; applied: boolean }>

/** The picture's rendered result for `recipe` (an empty recipe shows the picture itself). */
export type Rendered = Readonly<{ key: number; recipe: CutRecipe; raster: RasterImage; version: number }>
export type DraftPreview = Readonly<{ key: number; mask: Uint8Array; share: number; width: number; height: number }>
/** The picture denoised with the enhancement `enhance` (its key), for picture `key`. */
export type EnhancedPicture = Readonly<{ key: number; enhance: string; raster: RasterImage }>

const tool = signal<ToolState>(freshState(null))
const rendered = signal<Rendered | null>(null)
const preview = signal<DraftPreview | null>(null)
const stroke = signal<BrushStroke | null>(null)
const removedShare = signal(0)
const enhanced = signal<EnhancedPicture | null>(null)
const enhancing = signal<EnhanceSettings | null>(null)
const waiting = signal<Readonly<{ key: number; work: CutWork }> | null>(null)

export const cutState = computed(() => tool.value)
export const cutRendered = computed(() => rendered.value)
export const cutPreview = computed(() => preview.value)
export const cutShare = computed(() => removedShare.value)
/** A brush stroke is being drawn. */
export const stroking = computed(() => stroke.value !== null)
/** The last denoised picture of the current picture. */
export const cutEnhanced = computed(() => enhanced.value)
/** The enhancement being computed ("Melhorando…"), until its first render is shown. */
export const cutEnhancing = computed(() => enhancing.value)
/** Work handed back for a picture, applied when the tool follows that picture. */
export const cutWaiting = computed(() => waiting.value)
/** The method tab shown: "Por cor" whenever selection drafts exist. */
export const shownMethod = computed<CutMethod>(() => (tool.value.drafts.length ? 'color' : tool.value.method))
/** The current tool as the panel names it (the brush by its mode). */
export const currentCutTool = computed<CutTool>(() => {
  const t = tool.value
  return t.tool === 'brush' ? t.brush.mode : t.tool
})

let picture: WorkImage | null = null
let renderSerial = 0
let previewSerial = 0
let rebuildTimer: ReturnType<typeof setTimeout> | undefined
let previewTimer: ReturnType<typeof setTimeout> | undefined
let enhanceTimer: ReturnType<typeof setTimeout> | undefined
let committedSeen: CommittedCut | null = null
let renderVersion = 0
let enhanceSerial = 0
const enhancer = enhanceClient()
/** The final alpha of each full render, which the live brush paints on. */
const renderAlpha = new WeakMap<RasterImage, Uint8Array>()
let strokeFrame = 0
let paintingLive = false // the stroke in progress is painted on the shown picture

function set(patch: Partial<ToolState>): void {
  tool.value = { ...tool.peek(), ...patch } // read without subscribing: effects that set a notice must not run again on their own write
}
const pictureKey = (key: number) => `fundo:${key}`
const halfKey = (key: number) => `fundo:${key}:meia`
const enhancedPictureKey = (key: number, enhance: string) => `fundo:${key}:melhorada:${enhance}`

/** The pictures the "recorte" worker may be asked for: the picture, its half-size preview and its
 *  last denoised version. */
function offerPictures(img: WorkImage): void {
  const pictures = new Map<string, RasterImage>([[pictureKey(img.key), img.canvas]])
  if (img.levels[1]) pictures.set(halfKey(img.key), img.levels[1])
  const e = enhanced.value
  if (e?.key === img.key) pictures.set(enhancedPictureKey(img.key, e.enhance), e.raster)
  openPictures(pictures)
}

/** The automatic removal: its new recipes enter the history like every other change. */
export const automatic = createAutomaticRun({
  picture: () => picture?.canvas ?? null,
  recipe: () => tool.value.recipe,
  push: (recipe, label) => commit(recipe, label, null, 'now', { lastGroup: null }),
  flatCut: async (thumbnail) => flatCut(await loadEngine(), thumbnail).cut,
  // The result is drawn in the worker (its matte made and kept there) before it is pushed, so the
  // notice and the removed share arrive with the cut-out picture instead of seconds before it.
  matte: async (recipe) => {
    const target = picture && renderTarget(picture, recipe)
    if (target) await renderRecipe(target.key, prepareRecipe(target.recipe))
  },
})
effect(() => {
  const notice = automatic.notice.value
  if (notice) set({ notice })
})
/** An automatic run is loading a model or analysing. */
export const automaticBusy = computed(() => automatic.state.value.kind === 'loading' || automatic.state.value.kind === 'running')

export function runAutomatic(): void {
  const t = tool.value
  set({ notice: '' })
  void automatic.runAutomatic(t.mode, t.cpuOnly)
}

export const cancelAutomatic = () => automatic.cancelAutomatic()

const transparency = new WeakMap<RasterImage, boolean>()

/** Whether more than 0.1 % of the picture's pixels have alpha below 250 (read once per picture). */
export function hasOwnTransparency(r: RasterImage): boolean {
  const known = transparency.get(r)
  if (known !== undefined) return known
  let n = 0
  const limit = (r.width * r.height) / 1000
  let found = false
  for (let i = 3; i < r.data.length && !found; i += 4) if (r.data[i] < 250 && ++n > limit) found = true
  transparency.set(r, found)
  return found
}

/** The removed share of a render in whole percent: over every 7th alpha value, those below 128. */
export function removedShareOf(rgba: Uint8ClampedArray): number {
  const pixels = rgba.length / 4
  let seen = 0
  let below = 0
  for (let i = 0; i < pixels; i += 7, seen++) if (rgba[i * 4 + 3] < 128) below++
  return seen ? Math.round((100 * below) / seen) : 0
}

// ---- the picture and the workspace ----

/** Follows the studio's picture and committed cut: a new picture resets everything; a committed cut
 *  changed by the workspace (a version activated, a tab restored) resets the tool to it. */
export function syncWithStudio(image: WorkImage | null, committed: CommittedCut): void {
  if (!image) return
  if (image !== picture) {
    const same = picture?.key === image.key
    picture = image
    if (!same) {
      clearTimeout(rebuildTimer)
      clearTimeout(previewTimer)
      clearTimeout(enhanceTimer)
      renderSerial++
      previewSerial++
      stopEnhancing()
      automatic.pictureChanged()
      cancelAnimationFrame(strokeFrame)
      paintingLive = false
      liveBrush.reset()
      batch(() => {
        tool.value = freshState(image.key)
        rendered.value = null
        preview.value = null
        stroke.value = null
        removedShare.value = 0
        enhanced.value = null
      })
      offerPictures(image)
      committedSeen = null
    }
  }
  if (committed !== committedSeen) {
    committedSeen = committed
    const t = tool.value
    if (t.recipe !== committed.recipe || t.inUse !== committed.applied) revert(committed.recipe, committed.applied)
  }
  const w = waiting.value
  if (w?.key === image.key) {
    waiting.value = null
    resume(w.work)
  } else if (w) waiting.value = null // handed back for a picture no longer open
}

/** Notes a committed cut the tool made itself (no reset follows). */
export function noteCommitted(committed: CommittedCut): void {
  committedSeen = committed
}

/** The unapplied work on `image`, or null when the tool has none there. */
export function unappliedWork(image: WorkImage): CutWork | null {
  const w = waiting.value
  if (w?.key === image.key) return w.work
  const t = tool.value
  const c = committedSeen
  if (t.key !== image.key || !c) return null
  const recipe = t.enhanceQueued ? setEnhance(t.recipe, t.enhanceQueued) : t.recipe
  if (recipe === c.recipe && liveUse() === c.applied && !t.drafts.length) return null
  return { recipe, use: t.inUse, declined: t.declined, draft: t.drafts }
}

/** Hands back the unapplied work of `image` (a tab opened again); the tool takes it up when it
 *  follows that picture. */
export function handBackWork(image: WorkImage, work: CutWork): void {
  waiting.value = { key: image.key, work }
}

function resume(work: CutWork): void {
  if (work.recipe !== tool.value.recipe) commit(work.recipe, HISTORY_LABELS.resume, null, 'now', { lastGroup: null })
  const empty = isEmptyRecipe(work.recipe)
  set({ inUse: !empty && work.use, declined: !empty && work.declined, drafts: work.draft, activeDraft: Math.max(0, work.draft.length - 1) })
  schedulePreview()
}

/** The cut the workspace would commit now: the live recipe, used unless declined or empty. */
export function liveUse(): boolean {
  const t = tool.value
  return !t.declined && !isEmptyRecipe(t.recipe)
}

// ---- committing and rendering ----

type Rebuild = 'now' | 'debounced' | 'none'

function commit(recipe: CutRecipe, label: string, kind: CoalesceKind | null, rebuild: Rebuild, extra: Partial<ToolState> = {}): void {
  const t = tool.value
  set({ ...extra, recipe, history: commitToHistory(t.history, recipe, label, kind, performance.now()) })
  scheduleRebuild(rebuild)
  schedulePreview()
}

function scheduleRebuild(how: Rebuild): void {
  clearTimeout(rebuildTimer)
  if (how === 'now') rebuild(false)
  else if (how === 'debounced') rebuildTimer = setTimeout(() => rebuild(true), REBUILD_DEBOUNCE_MS)
}

/** The denoised picture for `e` when it is ready for `img`. */
function enhancedFor(img: WorkImage, e: EnhanceSettings): RasterImage | null {
  const got = enhanced.value
  return got && got.key === img.key && got.enhance === enhanceKey(e) ? got.raster : null
}

/** Stops the denoising (a cancel, another picture, a recipe without enhancement); its answer is dropped. */
function stopEnhancing(): void {
  enhanceSerial++
  if (enhancing.value) enhancer.dispose()
  enhancing.value = null
}

/** Starts denoising `img` for `e` in its worker (once per enhancement); the recipe is rebuilt when
 *  the picture arrives and still asks for it. */
function startEnhancing(img: WorkImage, e: EnhanceSettings): void {
  const key = enhanceKey(e)
  if (enhancing.value && enhanceKey(enhancing.value) === key) return
  const serial = ++enhanceSerial
  enhancing.value = e
  enhancer.run(img.canvas, e).then(
    (rgba) => {
      if (serial !== enhanceSerial || picture !== img) return
      enhanced.value = { key: img.key, enhance: key, raster: { width: img.canvas.width, height: img.canvas.height, data: rgba } }
      offerPictures(img)
      const wanted = tool.value.recipe.enhance
      if (wanted && enhanceKey(wanted) === key) rebuild(false)
      else enhancing.value = null
      schedulePreview()
    },
    (err: unknown) => {
      if (serial !== enhanceSerial) return
      enhancing.value = null
      const message = err instanceof Error ? err.message : ''
      if (message !== ENHANCE_CANCELLED) set({ notice: message || NOTICES.enhanceFailed })
    },
  )
}

/** Where `recipe` is rendered in the "recorte" worker: on the picture, or with `enhance` on its
 *  denoised version without `enhance` (the same result). Null while that version is not ready. */
function renderTarget(img: WorkImage, recipe: CutRecipe): Readonly<{ key: string; recipe: CutRecipe; source: RasterImage }> | null {
  const e = recipe.enhance
  if (!e) return { key: pictureKey(img.key), recipe, source: img.canvas }
  const source = enhancedFor(img, e)
  return source && { key: enhancedPictureKey(img.key, enhanceKey(e)), recipe: setEnhance(recipe, null), source }
}

/** Renders the live recipe (in the worker) and shows it when it is still the latest request. After a
 *  slider move (`quick`) the half-size picture is rendered first and shown until the full one lands.
 *  A recipe whose denoised picture is not ready starts the denoising and waits for it. */
function rebuild(quick: boolean): void {
  const img = picture
  if (!img) return
  const recipe = tool.value.recipe
  const serial = ++renderSerial
  liveBrush.discardHalo()
  const e = recipe.enhance
  if (!e) stopEnhancing()
  else if (enhancing.value && enhanceKey(enhancing.value) !== enhanceKey(e)) stopEnhancing()
  const target = renderTarget(img, recipe)
  if (!target) return startEnhancing(img, e!)
  if (!cutsAnything(recipe)) {
    // nothing cut: the picture itself, or its denoised version with its own alpha
    batch(() => {
      rendered.value = { key: img.key, recipe, raster: target.source, version: ++renderVersion }
      removedShare.value = 0
      enhancing.value = null
    })
    return
  }
  const call = prepareRecipe(target.recipe)
  let full = false
  const pixels = img.canvas.width * img.canvas.height
  const show = (r: RasterImage, final: boolean) => {
    if (serial !== renderSerial || picture !== img || (!final && full)) return
    full ||= final
    batch(() => {
      rendered.value = { key: img.key, recipe, raster: r, version: ++renderVersion }
      removedShare.value = removedShareOf(r.data)
      if (final) enhancing.value = null
    })
  }
  const failed = (e: unknown) => {
    if (serial !== renderSerial) return
    enhancing.value = null
    console.warn('fundo: a remoção não foi desenhada', e)
    set({ notice: e instanceof Error ? e.message : String(e) })
  }
  const half = e ? null : img.levels[1] // no denoised half: an enhanced recipe renders in full only
  if (quick && half) renderRecipe(halfKey(img.key), call).then((rgba) => show({ width: half.width, height: half.height, data: rgba }, false), failed)
  renderRecipeWithAlpha(target.key, prepareRecipe(target.recipe, { withAlpha: true }), pixels).then(({ rgba, alpha }) => {
    const raster = { width: img.canvas.width, height: img.canvas.height, data: rgba }
    renderAlpha.set(raster, alpha)
    show(raster, true)
  }, failed)
}

/** The drafts' preview, 90 ms after the drafts, the colour settings or the recipe change (once the
 *  denoised picture is ready when the recipe asks for it). */
function schedulePreview(): void {
  clearTimeout(previewTimer)
  const serial = ++previewSerial
  if (!tool.value.drafts.length) {
    preview.value = null
    return
  }
  previewTimer = setTimeout(() => {
    const img = picture
    if (!img) return
    const t = tool.value
    const target = renderTarget(img, t.recipe)
    if (!target) return
    const call = prepareRecipe(target.recipe, { drafts: draftsToOps(t.drafts, t.colour) })
    previewDrafts(target.key, call).then(
      ({ mask, share }) => {
        if (serial !== previewSerial || picture !== img) return
        preview.value = { key: img.key, mask, share, width: img.canvas.width, height: img.canvas.height }
      },
      (e: unknown) => console.warn('fundo: prévia da seleção', e),
    )
  }, PREVIEW_DELAY_MS)
}

// ---- history ----

function goTo(history: CutHistory): void {
  if (history === tool.value.history) return
  const from = tool.value.recipe
  const to = currentRecipe(history)
  set({ history, recipe: to, lastGroup: null })
  const r = rendered.value
  const img = picture
  if (img && r && r.recipe === from && liveBrush.shown() === r.raster && liveBrush.strokeFastPath(from, to, !!renderTarget(img, to))) {
    clearTimeout(rebuildTimer)
    renderSerial++ // a render still coming is for an older recipe
    rendered.value = { ...r, recipe: to, version: ++renderVersion }
  } else scheduleRebuild('now')
  schedulePreview()
}

export const undo = () => goTo(stepHistory(tool.value.history, -1))
export const redo = () => goTo(stepHistory(tool.value.history, 1))

export function restoreOriginal(): void {
  if (isEmptyRecipe(tool.value.recipe)) return
  commit(EMPTY_RECIPE, HISTORY_LABELS.restore, null, 'now', { inUse: false, notice: NOTICES.restored, lastGroup: null })
}

/** "Usar o fundo removido": the removal is used by the other tools once applied. */
export function useRemoval(): void {
  if (isEmptyRecipe(tool.value.recipe)) return
  set({ inUse: true, declined: false, notice: NOTICES.applied })
}

/** "Usar a imagem original": the removal stays in the tool, declined. */
export function useOriginal(): void {
  set({ inUse: false, declined: true, notice: NOTICES.unapplied })
}

/** Back to recipe R with use flag U (the workspace's discard, a version activated). */
export function revert(recipe: CutRecipe, use: boolean): void {
  clearTimeout(enhanceTimer)
  if (automaticBusy.value) automatic.cancelAutomatic()
  const t = tool.value
  if (recipe !== t.recipe) commit(recipe, HISTORY_LABELS.discard, null, 'now', { lastGroup: null })
  else scheduleRebuild(rendered.value ? 'none' : 'now')
  const empty = isEmptyRecipe(recipe)
  set({ inUse: empty ? false : use, declined: !empty && !use, drafts: [], activeDraft: 0, notice: '', enhanceQueued: null })
  schedulePreview()
}

// ---- colour removal ----

const hexOf = (r: number, g: number, b: number) => `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`

/** The eyedropper or the smart eraser at normalised (x, y). */
export function pickAt(x: number, y: number, source: SelectionDraft['source']): void {
  const img = picture
  if (!img) return
  const e = tool.value.recipe.enhance
  const { width: w, height: h, data } = (e && enhancedFor(img, e)) || img.canvas
  const px = Math.floor(x * w)
  const py = Math.floor(y * h)
  const inside = px >= 0 && py >= 0 && px < w && py < h
  const at = (py * w + px) * 4
  if (!inside || data[at + 3] < 16) return set({ notice: NOTICES.transparentPoint })
  const hex = hexOf(data[at], data[at + 1], data[at + 2])
  const t = tool.value
  const point = { x: Math.min(1, Math.max(0, x)), y: Math.min(1, Math.max(0, y)) }
  const found = t.drafts.findIndex((d) => d.hex === hex && d.source === source)
  const drafts =
    found >= 0 ? t.drafts.map((d, i) => (i === found ? { ...d, seeds: [...d.seeds, point] } : d)) : [...t.drafts, { hex, seeds: [point], source }]
  set({ drafts, activeDraft: found >= 0 ? found : drafts.length - 1, notice: pickedNotice(hex, source) })
  schedulePreview()
}

export function removeDraft(index: number): void {
  const t = tool.value
  if (index < 0 || index >= t.drafts.length) return
  const activeDraft = index <= t.activeDraft ? Math.max(0, t.activeDraft - 1) : t.activeDraft
  set({ drafts: t.drafts.filter((_, i) => i !== index), activeDraft })
  schedulePreview()
}

export function clearDrafts(): void {
  set({ drafts: [], activeDraft: 0, notice: NOTICES.cleared })
  schedulePreview()
}

/** "Remover fundo" of the colour method: the drafts become colour removals of the recipe. */
export function applyDrafts(): CutRecipe {
  const t = tool.value
  if (!t.drafts.length) return t.recipe
  const ops = draftsToOps(t.drafts, t.colour)
  const label = draftsLabel(t.drafts)
  const recipe = appendOps(t.recipe, ops)
  commit(recipe, label, null, 'now', { drafts: [], activeDraft: 0, lastGroup: recipe.ops.slice(-ops.length), notice: draftsDoneNotice(label), tool: 'move' })
  return recipe
}

/** "Detectar": the border colour becomes the one draft, with the suggested tolerance. */
export async function detectBackground(): Promise<void> {
  const img = picture
  if (!img) return
  const target = renderTarget(img, tool.value.recipe)
  if (!target) return set({ notice: NOTICES.sourceNotReady })
  let found = null
  try {
    found = await detectBorder(target.key)
  } catch (e) {
    console.warn('fundo: detecção da cor da borda', e)
  }
  if (picture !== img) return
  if (!found || !found.seeds.length) return set({ notice: NOTICES.noBorder })
  const tolerance = Math.round(found.tolerance)
  set({
    colour: { ...tool.value.colour, tolerance, mode: 'connected' },
    drafts: [{ hex: found.hex, seeds: found.seeds, source: 'pick' }],
    activeDraft: 0,
    notice: detectedNotice(found.hex, found.confidence, tolerance),
  })
  schedulePreview()
}

/** The colour operations the sliders adjust: the last colour group when the recipe ends with it,
 *  else the last operation (when it is a colour one). */
function adjustedOps(t: ToolState): readonly ColorOp[] {
  const ops = t.recipe.ops
  const g = t.lastGroup
  if (g && g.length <= ops.length && g.every((o, i) => ops[ops.length - g.length + i] === o) && g.every((o) => o.kind === 'color')) return g as ColorOp[]
  const last = ops[ops.length - 1]
  return last?.kind === 'color' ? [last] : []
}

/** The colour being adjusted by the sliders, when there is one. */
export const adjustedHex = computed(() => {
  const t = tool.value
  if (t.drafts.length) return null
  const ops = adjustedOps(t)
  return ops.length ? ops[ops.length - 1].hex : null
})

export function setColourSettings(change: Partial<ColorSettings>): void {
  const t = tool.value
  const colour = { ...t.colour, ...change }
  set({ colour })
  if (t.drafts.length) return schedulePreview()
  const adjusted = adjustedOps(t)
  if (!adjusted.length) return
  const replaced = adjusted.map((o) => Object.freeze({ ...o, ...change }) as ColorOp)
  const recipe = replaceLastOps(t.recipe, adjusted.length, replaced)
  commit(recipe, HISTORY_LABELS.adjust(adjusted[adjusted.length - 1].hex), 'color', 'debounced', { lastGroup: recipe.ops.slice(-replaced.length) })
}

// ---- edges and enhancement ----

export function setRefineValues(change: Partial<RefineSettings>): void {
  const recipe = setRefine(tool.value.recipe, change)
  if (recipe !== tool.value.recipe) commit(recipe, HISTORY_LABELS.refine, 'refine', 'debounced')
}

export function resetRefine(): void {
  const recipe = setRefine(tool.value.recipe, DEFAULT_REFINE)
  if (recipe !== tool.value.recipe) commit(recipe, HISTORY_LABELS.refineDefault, null, 'now')
}

/** "Melhorar imagem": settings to commit 220 ms after the last change (null turns it off at once). */
export function setEnhancement(settings: EnhanceSettings | null): void {
  clearTimeout(enhanceTimer)
  if (settings === null) {
    set({ enhanceQueued: null })
    const recipe = setEnhance(tool.value.recipe, null)
    if (recipe !== tool.value.recipe) commit(recipe, HISTORY_LABELS.enhanceOff, null, 'now')
    return
  }
  set({ enhanceQueued: settings })
  enhanceTimer = setTimeout(flushEnhancement, ENHANCE_DELAY_MS)
}

export const enableEnhancement = () => setEnhancement(tool.value.recipe.enhance ?? DEFAULT_ENHANCE)

/** "Cancelar" while enhancing: the denoising stops and the recipe goes on without the enhancement. */
export function cancelEnhancement(): void {
  clearTimeout(enhanceTimer)
  stopEnhancing()
  const recipe = setEnhance(tool.value.recipe, null)
  set({ enhanceQueued: null, notice: NOTICES.enhanceCancelled })
  if (recipe !== tool.value.recipe) commit(recipe, HISTORY_LABELS.enhanceCancel, null, 'now')
}

/** Commits a queued enhancement now and answers the recipe. */
export function flushEnhancement(): CutRecipe {
  clearTimeout(enhanceTimer)
  const queued = tool.value.enhanceQueued
  if (!queued) return tool.value.recipe
  set({ enhanceQueued: null })
  const recipe = setEnhance(tool.value.recipe, queued)
  if (recipe !== tool.value.recipe) commit(recipe, HISTORY_LABELS.enhance, 'enhance', 'now')
  return tool.value.recipe
}

// ---- tools, brush ----

export function selectTool(choice: CutTool): void {
  const t = tool.value
  if (choice === 'erase' || choice === 'restore') {
    if (picture) adoptForBrush(picture)
    const same = t.tool === 'brush' && t.brush.mode === choice
    return set(same ? { tool: 'move' } : { tool: 'brush', brush: { ...t.brush, mode: choice } })
  }
  set({ tool: choice !== 'move' && t.tool === choice ? 'move' : choice })
}

export const setBrush = (change: Partial<BrushSettings>) => set({ brush: { ...tool.value.brush, ...change } })
export const setMethod = (method: CutMethod) => set({ method })
export const setMode = (mode: CutMode) => set({ mode })
export const setCpuOnly = (cpuOnly: boolean) => set({ cpuOnly })
export const setNotice = (notice: string) => set({ notice })

const clamp01 = (v: number) => Math.min(1, Math.max(0, v))

/** The live brush's view of the tool: the recipe shown and where its halo tiles render. */
const liveBrush = createLiveBrush({
  recipe: () => tool.value.recipe,
  target: () => {
    const img = picture
    const target = img && renderTarget(img, tool.value.recipe)
    return target && { key: target.key, call: prepareRecipe(target.recipe) }
  },
  stroking: () => stroke.value !== null,
  settled: (shown) => {
    const r = rendered.value
    if (r?.raster === shown) batch(() => {
      rendered.value = { ...r, version: ++renderVersion }
      removedShare.value = removedShareOf(shown.data)
    })
  },
})

/** Makes the shown result the picture strokes paint on, when it is the full render of the live
 *  recipe; false otherwise (the stroke is then rendered when it ends). */
function paintOnShown(img: WorkImage): boolean {
  const r = rendered.value
  const t = tool.value
  if (!r || r.key !== img.key || r.recipe !== t.recipe || r.raster.width !== img.canvas.width || !liveBrush.ready(img.canvas)) {
    void liveBrush.prepare(img.canvas)
    return false
  }
  const alpha = renderAlpha.get(r.raster) ?? null
  if (!alpha && cutsAnything(t.recipe) && liveBrush.shown() !== r.raster) return false
  const raster = liveBrush.adopt(r.raster, alpha)
  if (raster !== r.raster) rendered.value = { ...r, raster, version: ++renderVersion }
  return true
}

/** Once the brush is ready, the shown result becomes the picture strokes paint on in idle time
 *  (copying it costs more than a frame, which the first frame of a stroke would otherwise pay). */
function adoptForBrush(img: WorkImage): void {
  void liveBrush.prepare(img.canvas).then(() => {
    const adopt = () => {
      if (picture === img && tool.value.tool === 'brush' && !stroke.value) paintOnShown(img)
    }
    if (typeof requestIdleCallback === 'function') requestIdleCallback(adopt, { timeout: 1000 })
    else setTimeout(adopt, 0)
  })
}

/** The canvas the brush paints on, while `raster` is the result shown. */
export const liveCanvasOf = (raster: RasterImage | null | undefined) => liveBrush.canvasFor(raster)

/** A stroke starts once the picture it paints from is ready (the denoised one with an enhancement);
 *  it is painted into the shown result as the pointer moves. */
export function beginStroke(x: number, y: number): void {
  const img = picture
  if (!img) return
  const e = tool.value.recipe.enhance
  if (e && !enhancedFor(img, e)) return set({ notice: NOTICES.paintNotReady })
  const b = tool.value.brush
  paintingLive = paintOnShown(img)
  stroke.value = { mode: b.mode, size: b.size, hardness: b.hardness, opacity: b.opacity, pts: [clamp01(x), clamp01(y)] }
  paintStroke()
}

/** Paints the points not painted yet, while the shown picture is still the one painted on. */
function paintStroke(): void {
  strokeFrame = 0
  const s = stroke.value
  if (!s || !paintingLive) return
  if (liveBrush.shown() !== rendered.value?.raster) paintingLive = false // a render replaced it
  else liveBrush.paint(s)
}

export function extendStroke(x: number, y: number): void {
  const s = stroke.value
  if (!s) return
  const px = clamp01(x)
  const py = clamp01(y)
  const n = s.pts.length
  if (Math.abs(s.pts[n - 2] - px) <= 0.00001 && Math.abs(s.pts[n - 1] - py) <= 0.00001) return
  stroke.value = { ...s, pts: [...s.pts, px, py] }
  if (paintingLive && !strokeFrame) strokeFrame = requestAnimationFrame(paintStroke)
}

/** The stroke enters the recipe; painted live, it is not rendered again (its halo tiles follow). */
export function endStroke(): void {
  const s = stroke.value
  if (!s) return
  cancelAnimationFrame(strokeFrame)
  paintStroke()
  const live = paintingLive
  paintingLive = false
  const label = s.mode === 'erase' ? HISTORY_LABELS.erase : HISTORY_LABELS.restoreBrush
  const recipe = appendStroke(tool.value.recipe, s)
  const r = rendered.value
  batch(() => {
    stroke.value = null
    if (!live || !r) return commit(recipe, label, null, 'now')
    commit(recipe, label, null, 'none')
    rendered.value = { ...r, recipe, version: ++renderVersion }
  })
  if (live) liveBrush.finish(recipe.strokes[recipe.strokes.length - 1])
  else liveBrush.finish(null)
}

/** Whether the recipe cuts anything (as opposed to only enhancing). */
export const liveCuts = computed(() => cutsAnything(tool.value.recipe))
