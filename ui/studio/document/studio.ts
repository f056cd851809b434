// The studio's open artworks as one immutable record and the pure operations on it. The store
// (../store.ts) owns the single live instance; these functions never touch signals, workers or DOM.
// Every tool's committed record is in `committed`; the live edits of the crop (its frame in force and
// its draft) and of the halftone (the live settings `cfg`, which also hold the print size, dpi and
// shirt colour) and the Vetorizar tool's settings and source choice are fields here; other tools keep their unapplied edits in their own modules.
import { defaultHalftoneSettings, type HalftoneSettings } from '../../halftone/settings'
import { defaultVectoriseChoice, type VectoriseChoice } from '../../vector/settings'
import { HOME_TOOL } from '../tools/home_tool'
import { cropRecord } from '../tools/recorte_record'
import { halftoneRecord } from '../tools/halftone_record'
import { NO_RECORDS, recordOf, withRecord, type Committed, type ToolId } from '../tools/tool_record'
import type { ArtworkState, WorkImage } from './artwork'
import type { CropFrame } from './crop_frame'
import type { UnappliedWork } from './unapplied_work'
import { sanitizeTabName } from './tab_names'
import { activeVersion, addVersion, type VersionList } from './versions'

/** Working snapshot of a tab: enough to bring the studio back exactly as it was. */
export type ArtworkExtra = Readonly<{
  cfg: HalftoneSettings
  stage: ToolId
  versions: Readonly<{ list: VersionList['list']; active: number }> | null
  crop: Readonly<{ applied: CropFrame | null; draft: CropFrame | null }>
  vectorise: VectoriseChoice
  /** The unapplied work tools keep in their own modules (unapplied_work.ts). */
  unapplied?: UnappliedWork
}>

export type ArtworkTab = Readonly<{
  id: number
  name: string
  file: File
  state: ArtworkState | null
  extra: ArtworkExtra | null
  dirty: boolean
}>

export type Studio = Readonly<{
  image: WorkImage | null
  cfg: HalftoneSettings // live settings (print size, dpi and shirt colour included)
  committed: Committed
  cropInForce: CropFrame | null
  cropDraft: CropFrame | null // the crop editor's frame; null while the editor is closed
  vectorise: VectoriseChoice // the Vetorizar tool's settings and source choice for this artwork
  versions: VersionList | null
  tabs: readonly ArtworkTab[]
  activeTab: number | null
  stage: ToolId
  nextVersionId: number
  nextTabId: number
}>

export function emptyStudio(): Studio {
  const cfg = defaultHalftoneSettings
  return {
    image: null,
    cfg,
    committed: NO_RECORDS,
    cropInForce: null,
    cropDraft: null,
    vectorise: defaultVectoriseChoice,
    versions: null,
    tabs: [],
    activeTab: null,
    stage: HOME_TOOL,
    nextVersionId: 1,
    nextTabId: 1,
  }
}

/** A new image became the working image: reset the committed edits and start its version list. */
export function imageLoaded(s: Studio, image: WorkImage): Studio {
  // The halftone goes on to the new image: its settings in the original, and applied as a second
  // version when it was applied.
  const lastHt = recordOf(s.committed, halftoneRecord)
  const original = withRecord(NO_RECORDS, halftoneRecord, { applied: false, cfg: lastHt.cfg })
  let nextVersionId = s.nextVersionId
  let versions: VersionList = { workKey: image.key, list: [{ id: nextVersionId++, records: original }], active: nextVersionId - 1 }
  const r = addVersion(versions, image.key, withRecord(NO_RECORDS, halftoneRecord, lastHt), nextVersionId)
  versions = r.versions
  nextVersionId = r.nextId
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
    committed: activeVersion(versions).records,
    cropInForce: null,
    cropDraft: null,
    vectorise: { ...s.vectorise, source: null }, // the settings go on; the source choice is per image
    versions,
    tabs,
    activeTab,
    nextTabId,
    nextVersionId,
  }
}

export function commitVersion(s: Studio, candidate: Committed): Studio {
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
    committed: v.records,
    cropInForce: recordOf(v.records, cropRecord),
    cropDraft: null,
    cfg: { ...recordOf(v.records, halftoneRecord).cfg, shirtColor: s.cfg.shirtColor, dpi: s.cfg.dpi },
  }
}

export function committedState(s: Studio): ArtworkState {
  return { cfg: s.cfg, records: s.committed }
}

/** The active tab is dirty when it has more than the original version (tools add their pending edits). */
export function activeIsDirty(s: Studio, toolPending = false): boolean {
  return !!s.versions && (s.versions.list.length > 1 || toolPending)
}

export function anyDirty(s: Studio, toolPending = false): boolean {
  return s.tabs.some((t) => (t.id === s.activeTab ? activeIsDirty(s, toolPending) : t.dirty))
}

/** Stores the active tab's snapshot in its record (before switching or opening another tab), with
 *  the tools' unapplied work taken from their modules. */
export function snapshotActive(s: Studio, toolPending = false, unapplied: UnappliedWork = {}): Studio {
  if (!s.image || s.activeTab === null || !s.versions) return s
  const extra: ArtworkExtra = {
    cfg: s.cfg,
    stage: s.stage,
    versions: { list: s.versions.list, active: s.versions.active },
    crop: { applied: s.cropInForce, draft: s.cropDraft },
    vectorise: s.vectorise,
    unapplied,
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
  next = { ...next, committed: st.records, cropInForce: recordOf(st.records, cropRecord), cropDraft: null }
  if (tab.extra) {
    const e = tab.extra
    if (e.versions) next = { ...next, versions: { workKey: s.image.key, list: e.versions.list, active: e.versions.active } }
    next = { ...next, cfg: e.cfg, cropInForce: e.crop.applied, cropDraft: e.crop.draft, stage: e.stage, vectorise: e.vectorise }
    return next
  }
  return commitVersion(next, st.records)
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
  // Only the halftone stays, for the next image (as a new image takes it).
  const committed = withRecord(NO_RECORDS, halftoneRecord, recordOf(s.committed, halftoneRecord))
  return { ...s, image: null, committed, cropInForce: null, cropDraft: null, versions: null, tabs: [], activeTab: null }
}
