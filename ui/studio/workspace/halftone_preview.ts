// The halftone's live preview as the status bar, the action bar, the stage and the export panel read
// it: whether a plan is being computed, and the plan on screen (halftone_live.ts keeps both).
import { computed, signal } from '@preact/signals'
import type { Built } from '../../halftone/preview_client'
import type { PreviewSource } from '../../workers/halftone_protocol'

export type HalftonePreviewStatus = 'none' | 'computing' | 'ready'

/** The plan on screen: what it was built from, and a version that grows with every arrival. */
export type LivePlan = Readonly<{ built: Built; source: PreviewSource; key: string; settings: string; heightCm: number; version: number }>

const preview = signal<HalftonePreviewStatus>('none')
const plan = signal<LivePlan | null>(null)
export const halftonePreview = computed(() => preview.value)
export const livePlan = computed(() => plan.value)

export function reportHalftonePreview(status: HalftonePreviewStatus): void {
  preview.value = status
}

export function reportLivePlan(next: LivePlan | null): void {
  plan.value = next
}
