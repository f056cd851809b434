// The progress of an export written while it is made (the desktop's streamed print PNG): the share
// of its rows written and how to cancel it. Set by the run, shown by the export panel.
import { computed, signal } from '@preact/signals'

const share = signal<number | null>(null)
const cancel = signal<(() => void) | null>(null)

/** 0..1 while a streamed export writes, else null. */
export const streamShare = computed(() => share.value)
/** Cancels the streamed export that is writing, or null when none is. */
export const streamCancel = computed(() => cancel.value)

export function startStreamProgress(onCancel: () => void): void {
  share.value = 0
  cancel.value = onCancel
}

export function streamProgressed(value: number): void {
  if (share.value !== null) share.value = value
}

export function endStreamProgress(): void {
  share.value = null
  cancel.value = null
}
