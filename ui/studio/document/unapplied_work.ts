// The unapplied work that tools keep in their own modules (the removal's recipe, use flag and
// selection drafts, for one), carried in a tab's snapshot: taken when the tab is set aside or the
// session is saved, stored under each kind's own field name, read back through its validator, and
// handed back to its tool once the tab's picture is open again. Tools register their kind here.
import { computed, signal, type ReadonlySignal } from '@preact/signals'
import type { WorkImage } from './artwork'

export type UnappliedKind<T> = Readonly<{
  /** The field of the stored snapshot. */
  storedAs: string
  /** The work on this picture, or null when there is none. */
  take: (image: WorkImage) => T | null
  /** A stored value checked field by field; null when unusable. */
  read: (v: unknown) => T | null
  /** Brings the work back for this picture (just opened again). A method: a kind of any work is
   *  registered among the others. */
  restore(image: WorkImage, work: T): void
  /** Changes whenever the work may have changed (the session saves after a change). */
  changes: ReadonlySignal<unknown>
}>

/** Each kind's work by its stored field name. */
export type UnappliedWork = Readonly<Record<string, unknown>>

const kinds = signal<readonly UnappliedKind<unknown>[]>([])

export function registerUnapplied<T>(kind: UnappliedKind<T>): void {
  kinds.value = [...kinds.value.filter((k) => k.storedAs !== kind.storedAs), kind as UnappliedKind<unknown>]
}

/** The work of every kind on `image`. */
export function takeUnapplied(image: WorkImage | null): UnappliedWork {
  if (!image) return {}
  const out: Record<string, unknown> = {}
  for (const k of kinds.value) {
    const w = k.take(image)
    if (w !== null) out[k.storedAs] = w
  }
  return out
}

/** The work of every kind found in a stored snapshot. */
export function readUnapplied(stored: Readonly<Record<string, unknown>>): UnappliedWork {
  const out: Record<string, unknown> = {}
  for (const k of kinds.value) {
    const w = stored[k.storedAs] === undefined ? null : k.read(stored[k.storedAs])
    if (w !== null) out[k.storedAs] = w
  }
  return out
}

export function restoreUnapplied(image: WorkImage, work: UnappliedWork): void {
  for (const k of kinds.value) if (work[k.storedAs] !== undefined) k.restore(image, work[k.storedAs])
}

/** Read by the session's change watch. */
export const unappliedChanges = computed(() => kinds.value.map((k) => k.changes.value))
