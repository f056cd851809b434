// The studio's open artworks as one immutable record and the pure operations on it. The store
// (../store.ts) owns the single live instance; these functions never touch signals, workers or DOM.
import { defaultHalftoneSettings, type HalftoneSettings } from '../../halftone/settings'
import { NO_CUT, type ArtworkState, type CutState, type HalftoneState, type StageId, type WorkImage } from './artwork'
import type { CropFrame } from './crop_frame'
import { sanitizeTabName } from './tab_names'
import { activeVersion, addVersion, versionLabel, type VersionCandidate, type VersionList } from './versions'

/** Working snapshot of a tab: enough to bring the studio back exactly as it was. */
export type ArtworkExtra = Readonly<{
  cfg: HalftoneSettings
  stage: StageId
  versions: Readonly<{ list: VersionList['list']; active: number }> | null
  crop: Readonly<{ applied: CropFrame | null; draft: CropFrame | null }>
}>

export type ArtworkTab = Readonly<{
  id: number
  name: string
  file: File
  state: ArtworkState | null
  extra: ArtworkExtra | null
  dirty: boolean
}>

export type Committed = Readonly<{ cut: CutState; frame: CropFrame | null; ht: HalftoneState }>

export type Studio = Readonly<{
  image: WorkImage | null
  cfg: HalftoneSettings // live settings (print size, dpi and shirt colour included)
  committed: Committed
  cropInForce: CropFrame | null
  cropDraft: CropFrame | null // the crop editor's frame; null while the editor is closed
  versions: VersionList | null
  tabs: readonly ArtworkTab[]
  activeTab: number | null
  stage: StageId
  nextVersionId: number
  nextTabId: number
}>

export function emptyStudio(): Studio {
  const cfg = defaultHalftoneSettings
  return {
    image: null,
    cfg,
    committed: { cut: NO_CUT, frame: null, ht: { applied: false, cfg } },
    cropInForce: null,
    cropDraft: null,
    versions: null,
    tabs: [],
    activeTab: null,
    stage: 'imagem',
    nextVersionId: 1,
    nextTabId: 1,
  }
}

/** A new image became the working image: reset the committed edits and start its version list. */
export function imageLoaded(s: Studio, image: WorkImage): Studio {
  const lastHt = s.committed.ht
  const original: VersionCandidate = { cut: NO_CUT, frame: null, ht: { applied: false, cfg: lastHt.cfg } }
  let nextVersionId = s.nextVersionId
  let versions: VersionList = { workKey: image.key, list: [{ id: nextVersionId++, ...original }], active: nextVersionId - 1 }
  if (lastHt.applied) {
    const r = addVersion(versions, image.key, { cut: NO_CUT, frame: null, ht: lastHt }, nextVersionId)
    versions = r.versions
    nextVersionId = r.nextId
  }
  let tabs = s.tabs
  let activeTab = s.activeTab
  let nextTabId = s.nextTabId
  if (image.file) {
    const current = tabs.find((t) => t.id === activeTab)
    if (!current) {
      activeTab = nextTabId++
      tabs = [...tabs, { id: activeTab, name: image.name, file: image.file, state: null, extra: null, dirty: false }]
    } else if (current.file !== image.file) {
      // The art of this tab was replaced: same id, new file and name, nothing of the old art kept.
      tabs = tabs.map((t) => (t.id === activeTab ? { ...t, file: image.file!, name: image.name, state: null, extra: null, dirty: false } : t))
    }
  }
  return {
    ...s,
    image,
    committed: { cut: NO_CUT, frame: null, ht: activeVersion(versions).ht },
    cropInForce: null,
    cropDraft: null,
    versions,
    tabs,
    activeTab,
    nextTabId,
    nextVersionId,
  }
}

export function commitVersion(s: Studio, candidate: VersionCandidate): Studio {
  if (!s.image || !s.versions) return s
  const r = addVersion(s.versions, s.image.key, candidate, s.nextVersionId)
  if (r.versions === s.versions) return { ...s, committed: candidate }
  return { ...s, versions: r.versions, nextVersionId: r.nextId, committed: candidate }
}

/** Makes a version the committed state; the live settings follow it except `shirtColor` and `dpi`. */
export function activateVersion(s: Studio, id: number): Studio {
  const v = s.versions?.list.find((x) => x.id === id)
  if (!s.versions || !v || s.versions.active === id) return s
  return {
    ...s,
    versions: { ...s.versions, active: id },
    committed: { cut: v.cut, frame: v.frame, ht: v.ht },
    cropInForce: v.frame,
    cropDraft: null,
    cfg: { ...v.ht.cfg, shirtColor: s.cfg.shirtColor, dpi: s.cfg.dpi },
  }
}

export function committedState(s: Studio): ArtworkState {
  return { cfg: s.cfg, ...s.committed }
}

export function committedLabel(s: Studio, includeHalftone = true): string {
  return versionLabel(s.committed, includeHalftone)
}

/** The active tab is dirty when it has more than the original version (tools add their pending edits). */
export function activeIsDirty(s: Studio, toolPending = false): boolean {
  return !!s.versions && (s.versions.list.length > 1 || toolPending)
}

export function anyDirty(s: Studio, toolPending = false): boolean {
  return s.tabs.some((t) => (t.id === s.activeTab ? activeIsDirty(s, toolPending) : t.dirty))
}

/** Stores the active tab's snapshot in its record (before switching or opening another tab). */
export function snapshotActive(s: Studio, toolPending = false): Studio {
  if (!s.image || s.activeTab === null || !s.versions) return s
  const extra: ArtworkExtra = {
    cfg: s.cfg,
    stage: s.stage,
    versions: { list: s.versions.list, active: s.versions.active },
    crop: { applied: s.cropInForce, draft: s.cropDraft },
  }
  const tabs = s.tabs.map((t) =>
    t.id === s.activeTab ? { ...t, name: s.image!.name, state: committedState(s), extra, dirty: activeIsDirty(s, toolPending) } : t,
  )
  return { ...s, tabs }
}

/** Applies a tab's snapshot once its file has been opened again (as the new working image). */
export function restoreTab(s: Studio, tab: ArtworkTab): Studio {
  if (!s.image || !s.versions || !tab.state) return s
  let next: Studio = { ...s, image: { ...s.image, name: tab.name }, cfg: tab.state.cfg }
  const st = tab.state
  next = { ...next, committed: { cut: st.cut, frame: st.frame, ht: st.ht }, cropInForce: st.frame, cropDraft: null }
  if (tab.extra) {
    const e = tab.extra
    if (e.versions) next = { ...next, versions: { workKey: s.image.key, list: e.versions.list, active: e.versions.active } }
    next = { ...next, cfg: e.cfg, cropInForce: e.crop.applied, cropDraft: e.crop.draft, stage: e.stage }
    return next
  }
  return commitVersion(next, { cut: st.cut, frame: st.frame, ht: st.ht })
}

export function renameTab(s: Studio, id: number, raw: string): Studio {
  const tab = s.tabs.find((t) => t.id === id)
  const name = sanitizeTabName(raw)
  if (!tab || name === null || name === tab.name) return s
  const tabs = s.tabs.map((t) => (t.id === id ? { ...t, name } : t))
  const image = id === s.activeTab && s.image ? { ...s.image, name } : s.image
  return { ...s, tabs, image }
}

/** The tab to show after closing `id`: the one that followed it, else the one before. */
export function tabAfterClosing(s: Studio, id: number): number | null {
  const i = s.tabs.findIndex((t) => t.id === id)
  if (i < 0 || s.tabs.length < 2) return null
  return (s.tabs[i + 1] ?? s.tabs[i - 1]).id
}

export function withoutTab(s: Studio, id: number): Studio {
  return { ...s, tabs: s.tabs.filter((t) => t.id !== id) }
}

export function removeImage(s: Studio): Studio {
  return { ...s, image: null, committed: { ...s.committed, cut: NO_CUT, frame: null }, cropInForce: null, cropDraft: null, versions: null, tabs: [], activeTab: null }
}

export type StageStatus = 'done' | 'idle'
export function stageStatuses(s: Studio): Record<StageId, StageStatus> {
  const d = (b: boolean): StageStatus => (b ? 'done' : 'idle')
  return {
    imagem: d(!!s.image),
    fundo: d(s.committed.cut.applied),
    recorte: d(!!s.committed.frame),
    halftone: d(s.committed.ht.applied),
    vetorizar: 'idle',
    camiseta: 'idle',
    gang: 'idle',
    silk: 'idle',
  }
}

/** The "Fonte:" chip of each tool. */
export function sourceLabel(s: Studio, stage: StageId, vectorSource: 'original' | 'current' = 'current'): string {
  switch (stage) {
    case 'imagem':
    case 'fundo':
      return 'Original'
    case 'recorte':
      return s.committed.cut.applied ? 'Sem fundo' : 'Original'
    case 'halftone':
      return committedLabel(s, false)
    case 'vetorizar':
      return vectorSource === 'original' ? 'Original' : committedLabel(s, false)
    default:
      return committedLabel(s)
  }
}
