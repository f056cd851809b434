// The halftone panel's own state: which of its first two groups is shown as the open tab on wide
// screens, and a pending request to bring the print size controls into view (the menu's "Tamanho de
// impressão e resolução…" and the print check's size fix land there). Only this module assigns them.
import { computed, signal } from '@preact/signals'

export type PanelTab = 'cor' | 'pontos'

/** The stable anchor of the print size section (width, height and PNG resolution). */
export const PRINT_SIZE_SECTION = 'tamanho'

const tab = signal<PanelTab>('cor')
const sizeRequest = signal(0)
let servedRequest = 0

export const panelTab = computed(() => tab.value)
export const printSizeRequest = computed(() => sizeRequest.value)

export function showPanelTab(t: PanelTab): void {
  tab.value = t
}

/** Asks the panel, now or when it next opens, to show and focus the print size controls. */
export function revealPrintSize(): void {
  tab.value = 'pontos'
  sizeRequest.value++
}

/** True once per request: the panel that shows the size section takes it. */
export function takePrintSizeRequest(): boolean {
  if (sizeRequest.value === servedRequest) return false
  servedRequest = sizeRequest.value
  return true
}
