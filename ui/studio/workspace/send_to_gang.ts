// "Usar resultado em… → Gang Sheet" for a raster artwork: the committed artwork (or the open tool's
// edits, once applied) is rendered as the print PNG by the export module and joins the inbox.
import { computed, signal } from '@preact/signals'
import type { Studio } from '../document/studio'
import { baseName } from '../document/tab_names'
import { formatDecimal } from '../format'
import { notify, showError, state, toolPending } from '../store'
import { addToInbox, nextInboxId, useResultSource } from './handoff'
import { applyForHandOff, requestGangPending, selectTool, setActionStatus } from './shell'
import { versionLabel } from '../document/versions'

export type PrintPng = Readonly<{ blob: Blob; widthCm: number; heightCm: number; dpi: number }>

// The print PNG exactly as the export panel writes it; registered by the export module.
const printPng = signal<((s: Studio) => Promise<PrintPng>) | null>(null)
export const canSendToGang = computed(() => printPng.value !== null)

export function registerPrintPng(render: ((s: Studio) => Promise<PrintPng>) | null): void {
  printPng.value = render
}

async function send(label: string): Promise<void> {
  const render = printPng.peek() // an action: no subscription
  const s = state.value
  if (!render || !s.image) return
  setActionStatus('Preparando a arte para o Gang Sheet…')
  try {
    const png = await render(s)
    addToInbox([
      {
        id: nextInboxId(),
        kind: 'raster',
        blob: png.blob,
        dpi: png.dpi,
        name: `${baseName(s.image.name)} — ${label}`,
        widthMm: png.widthCm * 10,
        heightMm: png.heightCm * 10,
        origin: label,
      },
    ])
    selectTool('gang')
    notify(`Arte enviada ao Gang Sheet: ${formatDecimal(png.widthCm)} × ${formatDecimal(png.heightCm)} cm, ${png.dpi} DPI, com a transparência.`)
  } catch (e) {
    showError(`Não foi possível enviar ao Gang Sheet: ${e instanceof Error ? e.message : String(e)}`)
  } finally {
    setActionStatus('')
  }
}

/** Sends the artwork; with unapplied edits the user chooses the last confirmed version or applying. */
export function sendArtworkToGang(): void {
  if (!toolPending.value) return void send(versionLabel(state.value.committed))
  requestGangPending((apply) => {
    if (!apply) return void send(versionLabel(state.value.committed))
    const label = useResultSource(state.value)
    applyForHandOff(state.value)
    void send(label)
  })
}
