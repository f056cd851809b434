// The removal tool's undo history: entries {recipe, label} with a current index, the first being the
// empty recipe "Início". Consecutive changes of the same kind (a slider burst) share one entry; the
// list is bounded by entry count and by an estimate of its memory, each operation or stroke object
// counted once however many entries share it.
import { EMPTY_RECIPE, type CutRecipe } from '../../../cutout/recipe'

export type HistoryEntry = Readonly<{ recipe: CutRecipe; label: string }>

/** Kinds of change that coalesce when repeated within COALESCE_MS. */
export type CoalesceKind = 'color' | 'refine' | 'enhance'

export type CutHistory = Readonly<{
  entries: readonly HistoryEntry[]
  index: number
  truncated: boolean
  last: Readonly<{ kind: CoalesceKind | null; at: number }> // the previous commit
}>

export const START_LABEL = 'Início'
export const COALESCE_MS = 1400
export const MAX_ENTRIES = 80
export const MAX_BYTES = 96 * 1024 * 1024
export const TRUNCATED_TEXT = 'O histórico guarda só as ações mais recentes: as mais antigas não podem mais ser desfeitas.'

export const startHistory = (): CutHistory => ({ entries: [{ recipe: EMPTY_RECIPE, label: START_LABEL }], index: 0, truncated: false, last: { kind: null, at: 0 } })

export const COLOUR_OP_BYTES = 160
export const STROKE_BYTES = 96
export const STROKE_POINT_BYTES = 8

/** The estimated memory of the entries: an AI operation its mask's bytes, a colour operation 160
 *  bytes, a stroke 96 plus 8 per point; an object shared by several entries counts once. */
export function historyBytes(entries: readonly HistoryEntry[]): number {
  const seen = new Set<object>()
  let bytes = 0
  for (const { recipe } of entries) {
    for (const op of recipe.ops) {
      if (seen.has(op)) continue
      seen.add(op)
      bytes += op.kind === 'ai' ? op.prob.byteLength : COLOUR_OP_BYTES
    }
    for (const s of recipe.strokes) {
      if (seen.has(s)) continue
      seen.add(s)
      bytes += STROKE_BYTES + STROKE_POINT_BYTES * (s.pts.length / 2)
    }
  }
  return bytes
}

function bounded(h: CutHistory): CutHistory {
  let { entries, index } = h
  let dropped = false
  while (entries.length > 1 && (entries.length > MAX_ENTRIES || historyBytes(entries) > MAX_BYTES)) {
    entries = entries.slice(1)
    index = Math.max(0, index - 1)
    dropped = true
  }
  return dropped ? { ...h, entries, index, truncated: true } : h
}

/** Records `recipe` as the current state: replaces the current entry (keeping its label) when the
 *  change coalesces with the previous commit, else pushes a new entry and drops the redo tail. */
export function commitToHistory(h: CutHistory, recipe: CutRecipe, label: string, kind: CoalesceKind | null, now: number): CutHistory {
  const last = { kind, at: now }
  if (kind !== null && h.last.kind === kind && now - h.last.at < COALESCE_MS) {
    const entries = h.entries.map((e, i) => (i === h.index ? { recipe, label: e.label } : e))
    return bounded({ ...h, entries, last })
  }
  const entries = [...h.entries.slice(0, h.index + 1), { recipe, label }]
  return bounded({ ...h, entries, index: entries.length - 1, last })
}

/** One step back or forward, or the same history when there is none; a step ends a coalescing burst. */
export function stepHistory(h: CutHistory, by: -1 | 1): CutHistory {
  const index = h.index + by
  if (index < 0 || index >= h.entries.length) return h
  return { ...h, index, last: { kind: null, at: 0 } }
}

export const currentRecipe = (h: CutHistory): CutRecipe => h.entries[h.index].recipe
export const undoLabel = (h: CutHistory): string | null => (h.index > 0 ? h.entries[h.index].label : null)
export const redoLabel = (h: CutHistory): string | null => (h.index < h.entries.length - 1 ? h.entries[h.index + 1].label : null)
