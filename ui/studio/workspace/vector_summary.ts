// What the version panel and the dialogs need to know of the artwork's vectors; the vector tool
// reports here (a vectorised result and an edited or opened vector document).
import { computed, signal } from '@preact/signals'

export type VectorSummary = Readonly<{
  result: Readonly<{ paths: number }> | null
  edited: Readonly<{ objects: number; opened: boolean }> | null
}>

const summary = signal<VectorSummary>({ result: null, edited: null })
export const vectorSummary = computed(() => summary.value)
export const hasVector = computed(() => !!summary.value.result || !!summary.value.edited)

export function reportVectors(next: VectorSummary): void {
  summary.value = next
}
