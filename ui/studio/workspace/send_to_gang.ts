// "Usar resultado em… → Gang Sheet" for a raster artwork: the committed artwork (or the open tool's
// edits, once applied) is rendered as the print PNG by the export module and joins the inbox.
import { computed, signal } from '@preact/signals'
import type { Studio } from '../document/studio'
import { baseName } from '../document/tab_names'
import { formatDecimal } from '../format'
import { printedHeightCm } from '../document/artwork'
import { notify, openInNewTab, setLiveSettings, showError, state, toolPending } from '../store'
import { addToInbox, nextInboxId, useResultSource } from './handoff'
import { applyForHandOff, requestGangPending, selectTool, setActionStatus } from './shell'
import { versionLabel } from '../document/versions'
import {
  layerInboxItems,
  layersDocument,
  LAYERS_OPEN_FAILED,
  layersOpenedText,
  layersSentText,
  layersTabName,
  NO_LAYER_PATHS,
  type SilkLayersPayload,
} from './silk_layers'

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

/** From the vector tool: never asks about pending edits (a vector is its own result). */
export function sendVectorToGang(svg: string, physicalCm: Readonly<{ w: number; h: number }> | null): void {
  const s = state.value
  if (!s.image) return
  const size = physicalCm ?? { w: s.cfg.widthCm, h: printedHeightCm(s.cfg.widthCm, s.image, s.cropInForce) }
  addToInbox([
    { id: nextInboxId(), kind: 'svg', svg, name: `${baseName(s.image.name)} — vetor`, widthMm: size.w * 10, heightMm: size.h * 10, origin: 'Vetorizar (SVG)' },
  ])
  selectTool('gang')
  notify(`Vetor enviado ao Gang Sheet (${formatDecimal(size.w)} × ${formatDecimal(size.h)} cm, vetorial).`)
}

/** Layers from the colour separation; returns the text the separation tool shows. */
export async function receiveSilkLayers(p: SilkLayersPayload): Promise<string> {
  if (p.target === 'gang') {
    addToInbox(layerInboxItems(p, Date.now()))
    selectTool('gang')
    return layersSentText(p)
  }
  const doc = layersDocument(p)
  if (!doc) return NO_LAYER_PATHS
  const opened = await openInNewTab(new File([doc], layersTabName(p), { type: 'image/svg+xml' }))
  if (!opened) return LAYERS_OPEN_FAILED
  const widthCm = p.widthMm / 10
  if (widthCm > 0 && widthCm <= 1000) setLiveSettings({ ...state.value.cfg, widthCm })
  selectTool('vetorizar')
  return layersOpenedText(p)
}
