// The vector editor's undo history: the documents before the present (at most HISTORY_LIMIT, the
// oldest dropped first), the present, and the documents undone. Documents are kept as they are, never
// copied: consecutive documents share their unchanged objects (see document_objects.ts).

export const HISTORY_LIMIT = 200

export type History<T> = Readonly<{ past: readonly T[]; present: T; future: readonly T[] }>

export const startHistory = <T>(present: T): History<T> => ({ past: [], present, future: [] })

/** The present goes to the past and the future is emptied; pushing the present itself does nothing. */
export function pushHistory<T>(h: History<T>, next: T): History<T> {
  if (next === h.present) return h
  const past = h.past.length >= HISTORY_LIMIT ? h.past.slice(h.past.length - HISTORY_LIMIT + 1) : h.past.slice()
  past.push(h.present)
  return { past, present: next, future: [] }
}

export function undoHistory<T>(h: History<T>): History<T> {
  if (h.past.length === 0) return h
  return { past: h.past.slice(0, -1), present: h.past[h.past.length - 1], future: [h.present, ...h.future] }
}

export function redoHistory<T>(h: History<T>): History<T> {
  if (h.future.length === 0) return h
  return { past: [...h.past, h.present], present: h.future[0], future: h.future.slice(1) }
}
