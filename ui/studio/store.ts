// The one owner of the studio's state on the interface thread. Components read the exported
// computeds and call the named actions; only this module assigns the signals.
import { batch, computed, signal } from '@preact/signals'
import type { HalftoneSettings, PrintDpi } from '../halftone/settings'
import type { VectoriseChoice } from '../vector/settings'
import type { ArtworkState, WorkImage } from './document/artwork'
import { setLiveSettings as setLiveSettingsIn, type StageOutcome } from './document/stage_edits'
import {
  activateVersion as activateVersionIn,
  anyDirty,
  emptyStudio,
  imageLoaded,
  removeImage as removeImageIn,
  renameTab as renameTabIn,
  restoreTab,
  snapshotActive,
  tabAfterClosing,
  withoutTab,
  type ArtworkTab,
  type Studio,
} from './document/studio'
import { restoreUnapplied, takeUnapplied } from './document/unapplied_work'
import { versionLabel } from './document/versions'
import { toolById } from './tools/registry'
import type { ToolId } from './tools/tool_record'
import { decodeToWorkImage, sampleWorkImage } from './open_image'
import { drawSample, SAMPLE_TITLES, type SampleId } from './samples'

const studio = signal<Studio>(emptyStudio())
const errorLine = signal('')
const notice = signal('')
const loading = signal(false)

export const state = computed(() => studio.value)
export const error = computed(() => errorLine.value)
export const currentNotice = computed(() => notice.value)
export const isLoading = computed(() => loading.value)

/** Whether the open tool has unapplied edits. */
const pendingIn = (s: Studio) => toolById(s.stage).edits?.pending(s) ?? false
export const toolPending = computed(() => pendingIn(studio.value))
export const dirty = computed(() => anyDirty(studio.value, toolPending.value))

let loadRequests = 0 // a later open wins: results of earlier requests are dropped
let nextLoadKey = 1
let noticeTimer: ReturnType<typeof setTimeout> | undefined

export const NOTICE_MS = 4500

export function notify(text: string): void {
  clearTimeout(noticeTimer)
  notice.value = text
  noticeTimer = setTimeout(() => (notice.value = ''), NOTICE_MS)
}

export function clearNotice(): void {
  clearTimeout(noticeTimer)
  notice.value = ''
}

export function showError(text: string): void {
  errorLine.value = text
}

/** Runs a tool's apply or discard on the studio and shows its notice. */
export function commitStage(op: (s: Studio) => StageOutcome): StageOutcome {
  const outcome = op(studio.value)
  studio.value = outcome.studio
  notify(outcome.notice)
  return outcome
}

/** A tool's own change of its live edits, without a notice (the crop editor's draft, for example). */
export function updateStudio(op: (s: Studio) => Studio): void {
  studio.value = op(studio.value)
}

/** The live halftone settings (print size, dpi and shirt colour included), as a control sets them. */
export function setLiveSettings(cfg: HalftoneSettings): void {
  studio.value = setLiveSettingsIn(studio.value, cfg)
}

// Whether the PNG resolution was picked by hand since the last "Restaurar ajustes padrão": a quality
// level then leaves the resolution alone.
const dpiByHand = signal(false)
export const dpiChosenByHand = computed(() => dpiByHand.value)

/** The PNG resolution as the user picks it (marks it as chosen by hand). */
export function choosePrintDpi(dpi: PrintDpi): void {
  batch(() => {
    dpiByHand.value = true
    studio.value = setLiveSettingsIn(studio.value, studio.value.cfg.dpi === dpi ? studio.value.cfg : { ...studio.value.cfg, dpi })
  })
}

/** "Restaurar ajustes padrão": the live settings restored and the hand-picked resolution forgotten. */
export function restoreLiveDefaults(cfg: HalftoneSettings): void {
  batch(() => {
    dpiByHand.value = false
    studio.value = setLiveSettingsIn(studio.value, cfg)
  })
}

/** The Vetorizar tool's settings or source choice for the active artwork, as the panel sets them. */
export function setVectoriseChoice(patch: Partial<VectoriseChoice>): void {
  studio.value = { ...studio.value, vectorise: { ...studio.value.vectorise, ...patch } }
}

/** The tab whose file is being opened into the studio. Until it has opened, the studio's image and
 *  state are still the previous tab's: they must never be written into this tab's record. */
let openingTab: number | null = null

/** Snapshot of the active tab with the open tool's pending state; a tab still opening keeps its record. */
const snapshot = (s: Studio) => (openingTab !== null && openingTab === s.activeTab ? s : snapshotActive(s, pendingIn(s), takeUnapplied(s.image)))

/** Opens a file as the active tab's image (replacing its art), or as the first tab. */
/** One load of the artwork: the latest asked wins, and "Abrindo a imagem…" lasts while it runs. */
async function loadLatest(make: () => Promise<WorkImage>): Promise<boolean> {
  const request = ++loadRequests
  loading.value = true
  try {
    const image = await make()
    if (request !== loadRequests) return false
    batch(() => {
      studio.value = imageLoaded(studio.value, image)
      errorLine.value = ''
    })
    return true
  } catch (e) {
    if (request === loadRequests) errorLine.value = e instanceof Error ? e.message : String(e)
    return false
  } finally {
    if (request === loadRequests) loading.value = false
  }
}

export const openImage = (file: File): Promise<boolean> => loadLatest(() => decodeToWorkImage(file, nextLoadKey++))

async function openTab(before: Studio, switched: Studio, target: number): Promise<boolean> {
  studio.value = switched
  const tab = switched.tabs.find((t) => t.id === target)!
  openingTab = target
  const ok = await openImage(tab.file)
  if (openingTab === target) openingTab = null
  if (!ok) {
    if (studio.value === switched) studio.value = before // the previous list and active tab come back
    return false
  }
  if (tab.state) {
    studio.value = restoreTab(studio.value, tab)
    if (tab.extra?.unapplied) restoreUnapplied(studio.value.image!, tab.extra.unapplied)
    notify(tab.extra ? `Versão em uso: ${versionLabel(studio.value.committed)}. As ferramentas passam a usá-la.` : 'Projeto aberto.')
  }
  return true
}

export async function openInNewTab(file: File): Promise<boolean> {
  const s = studio.value
  if (!s.image || s.image.sample) return openImage(file)
  const snap = snapshot(s)
  const id = snap.nextTabId
  const next: Studio = {
    ...snap,
    tabs: [...snap.tabs, { id, name: file.name, file, state: null, extra: null, dirty: false }],
    activeTab: id,
    nextTabId: id + 1,
  }
  return openTab(s, next, id)
}

export async function switchTab(id: number): Promise<boolean> {
  const s = studio.value
  if (id === s.activeTab || !s.tabs.some((t) => t.id === id)) return false
  return openTab(s, { ...snapshot(s), activeTab: id }, id)
}

export async function closeTab(id: number): Promise<void> {
  const s = studio.value
  if (s.tabs.length <= 1) return removeImage()
  const target = tabAfterClosing(s, id)
  if (id !== s.activeTab) {
    studio.value = withoutTab(s, id)
    return
  }
  const snap = withoutTab(snapshot(s), id)
  if (target !== null) await openTab(s, { ...snap, activeTab: target }, target)
}

export function removeImage(): void {
  loadRequests++ // an open on its way is dropped, and stops saying "Abrindo a imagem…"
  batch(() => {
    studio.value = removeImageIn(studio.value)
    loading.value = false
    errorLine.value = ''
  })
  notify('Imagem removida do projeto (o arquivo no seu computador não muda).')
}

export function renameTab(id: number, name: string): void {
  studio.value = renameTabIn(studio.value, id, name)
}

export function activateVersion(id: number): void {
  const next = activateVersionIn(studio.value, id)
  if (next === studio.value) return
  studio.value = next
  notify(`Versão em uso: ${versionLabel(next.committed)}. As ferramentas passam a usá-la.`)
}

export function selectStage(stage: ToolId): void {
  studio.value = { ...studio.value, stage }
}

export async function loadSample(id: SampleId): Promise<void> {
  await loadLatest(() => sampleWorkImage(drawSample(id), SAMPLE_TITLES[id], nextLoadKey++))
}

/** Opens a saved project's file as the active tab's artwork and applies its committed state and the
 *  Vetorizar tool's settings and source choice. */
export async function openWithState(file: File, saved: ArtworkState, vectorise: VectoriseChoice): Promise<boolean> {
  if (!(await openImage(file))) return false
  const s = studio.value
  const tab = s.tabs.find((t) => t.id === s.activeTab)
  if (!tab) return false
  studio.value = { ...restoreTab(s, { ...tab, state: saved, extra: null }), vectorise }
  notify('Projeto aberto.')
  return true
}

/** Brings back a stored session's tabs as the studio's list and opens them in order, the active first,
 *  until one opens; the others load when switched to. `trying` is told each tab before it opens.
 *  Answers how many tabs the list kept and how many failed (every one when none opened). */
export async function openStoredTabs(tabs: readonly ArtworkTab[], active: number, trying: (id: number) => void): Promise<{ kept: number; failed: number }> {
  let list = [...tabs]
  const nextTabId = Math.max(studio.value.nextTabId, ...tabs.map((t) => t.id + 1))
  const order = [...tabs.filter((t) => t.id === active), ...tabs.filter((t) => t.id !== active)]
  for (const t of order) {
    trying(t.id)
    const base: Studio = { ...studio.value, tabs: list, activeTab: null, nextTabId }
    if (await openTab(base, { ...base, activeTab: t.id }, t.id)) return { kept: list.length, failed: tabs.length - list.length }
    list = list.filter((x) => x.id !== t.id)
  }
  studio.value = { ...studio.value, tabs: [], activeTab: null }
  return { kept: 0, failed: tabs.length }
}

/** Adds stored tabs after the open ones, under new ids, without opening them. */
export function appendTabs(tabs: readonly ArtworkTab[]): void {
  const s = studio.value
  let id = s.nextTabId
  const added = tabs.map((t) => ({ ...t, id: id++ }))
  studio.value = { ...s, tabs: [...s.tabs, ...added], nextTabId: id }
}
