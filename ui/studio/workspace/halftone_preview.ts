// The halftone preview as its worker reports it; the status bar and the action bar show it.
import { computed, signal } from '@preact/signals'

export type HalftonePreviewStatus = 'none' | 'computing' | 'ready'

const preview = signal<HalftonePreviewStatus>('none')
export const halftonePreview = computed(() => preview.value)

export function reportHalftonePreview(status: HalftonePreviewStatus): void {
  preview.value = status
}
