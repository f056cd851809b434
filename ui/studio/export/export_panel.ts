// The export panel's state and actions: open or closed, the format chosen per tool, the status and
// error lines of a run. The formats are the tools' own (each tool's `formats`). Only this module
// assigns these signals.
import { batch, computed, signal } from '@preact/signals'
import { notify, state, toolPending } from '../store'
import { EXPORT_FORMATS, toolById } from '../tools/registry'
import type { ExportFormat } from '../tools/tool'
import type { ToolId } from '../tools/tool_record'
import { halftonePreview } from '../workspace/halftone_preview'
import { applyOpenTool, requestExportPending, type ExportTake } from '../workspace/shell'
import type { ExportSpec } from './export_spec'
import { chooseFormat } from './formats'

const open = signal(false)
const lastChosen = signal<Readonly<Record<ToolId, string>>>({})
const status = signal('')
const errorText = signal('')
const running = signal(false)

export const exportPanelOpen = computed(() => open.value)
export const exportStatus = computed(() => status.value)
export const exportError = computed(() => errorText.value)

// The formats drawn from the halftone's plan, which the live preview builds while its tool is open.
const FROM_PLAN = new Set(['png', 'svg-halftone'])

/** The run button waits while an export runs and, in the halftone tool without edits to take, while
 *  the preview's plan is being computed (the file is then made from it). Without a preview on screen
 *  (another view of the stage) the export plans on its own. */
export const exportRunBlocked = computed(() => {
  if (running.value) return true
  const s = state.value
  const tool = toolById(s.stage)
  if (!FROM_PLAN.has(chosenFormat.value ?? '') || !tool.showsLiveHalftone) return false
  return !toolPending.value && !tool.edits?.applicableWithoutPending?.(s) && halftonePreview.value === 'computing'
})

/** Every format with the reason it is unavailable now (null when available). */
export const formats = computed(() => {
  const s = state.value
  return EXPORT_FORMATS.map((f) => ({ format: f, id: f.id, label: f.label(s), reason: f.reason(s) }))
})

export const chosenFormat = computed<string | null>(() => {
  const stage = state.value.stage
  return chooseFormat(formats.value, lastChosen.value[stage], toolById(stage).exportFormat)
})

export function openExportPanel(): void {
  batch(() => {
    open.value = true
    errorText.value = ''
  })
}

export function closeExportPanel(): void {
  open.value = false
}

export function pickFormat(id: string): void {
  lastChosen.value = { ...lastChosen.value, [state.value.stage]: id }
}

const STATUS_PAUSE_MS = 30 // lets the status line paint before the work starts

/** The open tool has edits the file could take: pending edits or a halftone preview not applied. */
function hasUnappliedEdits(): boolean {
  const s = state.peek()
  const edits = toolById(s.stage).edits
  return toolPending.peek() || !!edits?.applicableWithoutPending?.(s)
}

/** "Baixar …": asks first when the open tool has unapplied edits. */
export function runChosenFormat(): void {
  const format = EXPORT_FORMATS.find((f) => f.id === chosenFormat.peek())
  if (!format || running.peek()) return
  if (!hasUnappliedEdits()) return void run(format, format.spec(state.peek(), undefined))
  requestExportPending((take: ExportTake) => {
    const s = state.peek()
    if (take === 'confirmed') return void run(format, format.spec(s, undefined))
    const spec = format.spec(s, toolById(s.stage).edits?.draftExport) // taken before applying: the edits as they stand
    applyOpenTool()
    void run(format, spec)
  })
}

async function run(format: ExportFormat, spec: ExportSpec): Promise<void> {
  batch(() => {
    running.value = true
    errorText.value = ''
    status.value = format.runStatus
  })
  await new Promise((r) => setTimeout(r, STATUS_PAUSE_MS))
  try {
    const result = await format.run(state.peek(), spec)
    if (result.kind === 'saved') notify(result.notice)
    else if (result.kind === 'failed') errorText.value = result.message
  } finally {
    batch(() => {
      running.value = false
      status.value = ''
    })
  }
}
