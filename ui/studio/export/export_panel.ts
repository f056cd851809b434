// The export panel's state and actions: open or closed, the format chosen per tool, the status and
// error lines of a run. Only this module assigns these signals.
import { batch, computed, signal } from '@preact/signals'
import type { StageId } from '../document/artwork'
import { notify, state, toolPending } from '../store'
import { toolById } from '../tools/registry'
import { applyOpenTool, requestExportPending, type ExportTake } from '../workspace/shell'
import { confirmedSpec, draftSpec, type ExportSpec } from './export_spec'
import { exportHalftoneSvg, exportPrintPng, type RunResult } from './export_runs'
import { chooseFormat, exportFormats, type ExportFormat, type ExportFormatId } from './formats'

const open = signal(false)
const lastChosen = signal<Readonly<Partial<Record<StageId, ExportFormatId>>>>({})
const status = signal('')
const errorText = signal('')
const running = signal(false)

export const exportPanelOpen = computed(() => open.value)
export const exportStatus = computed(() => status.value)
export const exportError = computed(() => errorText.value)
export const exportRunning = computed(() => running.value)

export const formats = computed<ExportFormat[]>(() => {
  const s = state.value
  return exportFormats({ hasImage: !!s.image, htApplied: s.committed.ht.applied, processing: s.committed.ht.cfg.processing })
})

export const chosenFormat = computed<ExportFormatId | null>(() => chooseFormat(formats.value, lastChosen.value[state.value.stage], state.value.stage))

export function openExportPanel(): void {
  batch(() => {
    open.value = true
    errorText.value = ''
  })
}

export function closeExportPanel(): void {
  open.value = false
}

export function pickFormat(id: ExportFormatId): void {
  lastChosen.value = { ...lastChosen.value, [state.value.stage]: id }
}

const RUN_STATUS: Record<ExportFormatId, string> = { png: 'Gerando o PNG em alta resolução…', 'svg-halftone': 'Gerando o SVG…' }
const RUN: Record<ExportFormatId, (spec: ExportSpec) => Promise<RunResult>> = {
  png: (spec) => exportPrintPng(state.peek(), spec),
  'svg-halftone': (spec) => exportHalftoneSvg(state.peek(), spec),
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
  const id = chosenFormat.peek()
  if (!id || running.peek()) return
  if (!hasUnappliedEdits()) return void run(id, confirmedSpec(state.peek()))
  requestExportPending((take: ExportTake) => {
    if (take === 'confirmed') return void run(id, confirmedSpec(state.peek()))
    const spec = draftSpec(state.peek()) // taken before applying: the edits as they stand
    applyOpenTool()
    void run(id, spec)
  })
}

async function run(id: ExportFormatId, spec: ExportSpec): Promise<void> {
  batch(() => {
    running.value = true
    errorText.value = ''
    status.value = RUN_STATUS[id]
  })
  await new Promise((r) => setTimeout(r, STATUS_PAUSE_MS))
  try {
    const result = await RUN[id](spec)
    if (result.kind === 'saved') notify(result.notice)
    else if (result.kind === 'failed') errorText.value = result.message
  } finally {
    batch(() => {
      running.value = false
      status.value = ''
    })
  }
}
