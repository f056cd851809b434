// The window's transient state around the artwork: the tool flow, dialogs, the controls panel, the
// view override, full screen and the export hook. Only this module assigns these signals; the
// artwork itself is owned by ../store.ts.
import { batch, computed, signal } from '@preact/signals'
import { cancelCropEditor, cropDraftChanged, cropEditorOpen } from '../document/crop_edits'
import { activeIsDirty } from '../document/studio'
import {
  activateVersion,
  clearNotice,
  closeTab,
  commitStage,
  notify,
  removeImage,
  selectStage,
  state,
  toolPending,
  updateStudio,
} from '../store'
import { toolById } from '../tools/registry'
import type { StageView, ToolDef } from '../tools/tool'
import type { ToolId } from '../tools/tool_record'
import {
  clampPanelWidth,
  PANEL_KEY_STEP,
  panelWidth as widthOf,
  parseWorkspacePrefs,
  serializeWorkspacePrefs,
  WORKSPACE_KEY,
  type WorkspacePrefs,
} from './prefs'
import { overrideFor, type SwitchChoice } from './view_switch'
import { isBuilt } from './built'
import { inDesktop } from '../../platform/where'

/** What the pending-edits dialog was opened for. */
export type PendingFor = Readonly<{ kind: 'tool'; id: ToolId }> | Readonly<{ kind: 'version'; id: number }>

export type DialogRequest =
  | Readonly<{ kind: 'pending'; then: PendingFor }>
  | Readonly<{ kind: 'close-tab'; id: number }>
  | Readonly<{ kind: 'remove' }>
  | Readonly<{ kind: 'replace'; choose: () => void }>
  | Readonly<{ kind: 'shortcuts' }>
  | Readonly<{ kind: 'about' }>
  | Readonly<{ kind: 'notes' }>
  | Readonly<{ kind: 'clear-stored' }>
  | Readonly<{ kind: 'export-pending'; answer: (take: ExportTake) => void }>

/** Which state an export takes when the open tool has unapplied edits. */
export type ExportTake = 'confirmed' | 'apply'

const dialog = signal<DialogRequest | null>(null)
const prefs = signal<WorkspacePrefs>(readPrefs())
const liveWidth = signal<number | null>(null) // while dragging the separator, before it is stored
const override = signal<StageView | null>(null)
const versionPanel = signal(false)
const fullScreen = signal(false)
const mounted = signal<ReadonlySet<ToolId>>(new Set())
const exportHandler = signal<(() => void) | null>(null)
const renaming = signal<number | null>(null) // the tab whose name field is open
const busy = signal('') // the action bar's status while a hand-off or an export prepares its file

export const openDialog = computed(() => dialog.value)
export const currentTool = computed<ToolDef>(() => toolById(state.value.stage))
export const panelOpen = computed(() => prefs.value.panelOpen)
export const panelWidth = computed(() => liveWidth.value ?? widthOf(prefs.value))
export const viewOverride = computed(() => override.value)
export const versionPanelOpen = computed(() => versionPanel.value)
export const isFullScreen = computed(() => fullScreen.value)
export const mountedTools = computed(() => mounted.value)
export const canExport = computed(() => exportHandler.value !== null)
/** Why "Exportar" is off with the open tool, or null: a tool not in this version has nothing to export,
 *  and the artwork under it is exported from the tools that show it. */
export const exportSoonReason = computed(() => {
  const t = currentTool.value
  return isBuilt(t.id) ? null : `${t.title} ainda não está nesta versão do KolmiPro Desktop: não há o que exportar aqui.`
})
export const actionStatus = computed(() => busy.value)
export const renamingTab = computed(() => renaming.value)

/** Opens (a tab id) or closes (null) the inline rename field of the tab strip. */
export function setRenaming(id: number | null): void {
  renaming.value = id
}

export function setActionStatus(text: string): void {
  busy.value = text
}

function readPrefs(): WorkspacePrefs {
  try {
    return parseWorkspacePrefs(localStorage.getItem(WORKSPACE_KEY))
  } catch {
    return parseWorkspacePrefs(null) // storage unavailable: defaults
  }
}

function storePrefs(next: WorkspacePrefs): void {
  prefs.value = next
  try {
    localStorage.setItem(WORKSPACE_KEY, serializeWorkspacePrefs(next))
  } catch {
    // storage full or blocked: the preference lasts for this window only
  }
}

export function setPanelOpen(open: boolean): void {
  if (prefs.value.panelOpen !== open) storePrefs({ ...prefs.value, panelOpen: open })
}

/** During a drag: shown at once, stored by `commitPanelWidth` when the drag ends. */
export function dragPanelWidth(w: number): void {
  liveWidth.value = clampPanelWidth(w)
}

export function commitPanelWidth(): void {
  const w = liveWidth.value
  liveWidth.value = null
  if (w !== null) storePrefs({ ...prefs.value, panelW: w })
}

export function stepPanelWidth(direction: 1 | -1): void {
  storePrefs({ ...prefs.value, panelW: clampPanelWidth(panelWidth.value + direction * PANEL_KEY_STEP) })
}

/** Double click on the separator: back to the default and the stored width forgotten. */
export function resetPanelWidth(): void {
  liveWidth.value = null
  storePrefs({ ...prefs.value, panelW: null })
}

// ---- the tool flow ----

/** Rail, menus, tutorial and hand-offs all select a tool through here. */
export function selectTool(id: ToolId): void {
  const s = state.value
  if (id === s.stage) return setPanelOpen(true)
  // An open crop editor without changes closes silently.
  if (cropEditorOpen(s) && !cropDraftChanged(s)) updateStudio(cancelCropEditor)
  if (toolPending.value) {
    dialog.value = { kind: 'pending', then: { kind: 'tool', id } }
    return
  }
  switchTool(id, true)
}

function switchTool(id: ToolId, clear: boolean): void {
  batch(() => {
    if (clear) clearNotice()
    if (toolById(id).ownsArea) mounted.value = new Set([...mounted.value, id])
    override.value = null
    setPanelOpen(true)
    selectStage(id)
  })
}

export type PendingAnswer = 'continue' | 'discard' | 'apply'

/** The answer to "Você possui alterações não aplicadas.". */
export function answerPending(answer: PendingAnswer): void {
  const d = dialog.value
  if (!d || d.kind !== 'pending') return
  dialog.value = null
  if (answer === 'continue') return
  const edits = currentTool.value.edits
  if (edits) commitStage(answer === 'apply' ? edits.apply : edits.discard)
  if (d.then.kind === 'tool') switchTool(d.then.id, false) // the apply or discard notice stays
  else activateVersion(d.then.id)
}

/** Activating a version asks first when the open tool has unapplied edits. */
export function requestVersion(id: number): void {
  const s = state.value
  if (s.versions?.active === id) return
  if (cropEditorOpen(s) && !cropDraftChanged(s)) updateStudio(cancelCropEditor)
  if (toolPending.value) dialog.value = { kind: 'pending', then: { kind: 'version', id } }
  else activateVersion(id)
}

export function applyOpenTool(): void {
  const edits = currentTool.value.edits
  if (edits) commitStage(edits.apply)
}

export function discardOpenTool(): void {
  const edits = currentTool.value.edits
  if (edits) commitStage(edits.discard)
}

// ---- tabs and the image ----

/** Closing the only tab is removing the image; a dirty tab asks first. */
export function requestCloseTab(id: number): void {
  const s = state.value
  if (s.tabs.length <= 1) {
    dialog.value = { kind: 'remove' }
    return
  }
  const tab = s.tabs.find((t) => t.id === id)
  if (!tab) return
  const isDirty = id === s.activeTab ? activeIsDirty(s, toolPending.value) : tab.dirty
  if (isDirty) dialog.value = { kind: 'close-tab', id }
  else void closeTab(id)
}

export function requestRemoveImage(): void {
  if (state.value.image) dialog.value = { kind: 'remove' }
}

export function requestReplaceImage(choose: () => void): void {
  if (state.value.image) dialog.value = { kind: 'replace', choose }
  else choose()
}

/** "Há alterações não aplicadas.": the export asks which state the file takes. */
export function requestExportPending(answer: (take: ExportTake) => void): void {
  dialog.value = { kind: 'export-pending', answer }
}

export function answerExportPending(take: ExportTake): void {
  const d = dialog.value
  if (d?.kind !== 'export-pending') return
  dialog.value = null
  d.answer(take)
}

export function showShortcuts(): void {
  dialog.value = { kind: 'shortcuts' }
}

/** "Sobre o KolmiPro Desktop", "Notas da versão" and "Apagar trabalhos guardados…". */
export function showInfo(kind: 'about' | 'notes' | 'clear-stored'): void {
  dialog.value = { kind }
}

export function confirmCloseTab(id: number): void {
  dialog.value = null
  void closeTab(id)
}

export function confirmRemoveImage(): void {
  dialog.value = null
  removeImage()
}

export function closeDialog(): void {
  dialog.value = null
}

// ---- the viewer header, the version panel, full screen, export ----

export function chooseView(natural: StageView, choice: SwitchChoice): void {
  override.value = overrideFor(natural, choice)
}

export function setVersionPanel(open: boolean): void {
  versionPanel.value = open
}

export async function toggleFullScreen(): Promise<void> {
  try {
    if (document.fullscreenElement) await document.exitFullscreen()
    else await document.documentElement.requestFullscreen()
  } catch {
    notify(inDesktop ? 'A janela não pôde ir para a tela cheia.' : 'O navegador não permitiu a tela cheia.')
  }
}

export function watchFullScreen(): () => void {
  const on = () => (fullScreen.value = !!document.fullscreenElement)
  document.addEventListener('fullscreenchange', on)
  return () => document.removeEventListener('fullscreenchange', on)
}

/** The export panel registers what the header button "Exportar" opens. */
export function registerExportHandler(open: (() => void) | null): void {
  exportHandler.value = open
}

export function requestExport(): void {
  // an action: no subscription wanted
  if (exportSoonReason.peek() === null) exportHandler.peek()?.()
}
