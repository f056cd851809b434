// The visible viewer's numbers for the status bar and the menu commands "Ampliar", "Reduzir" and
// "Ajustar à tela". Several viewers exist; the one on screen reports here.
import { computed, signal } from '@preact/signals'
import type { ViewerApi } from './view_math'

const percent = signal<number | null>(null)
const api = signal<ViewerApi | null>(null)

export const zoomPercentReadout = computed(() => percent.value)
export const visibleViewer = computed(() => api.value)

export function reportZoomPercent(p: number | null): void {
  percent.value = p
}

export function setVisibleViewer(a: ViewerApi | null): void {
  api.value = a
}
