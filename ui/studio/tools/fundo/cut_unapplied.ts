// The removal's unapplied work in a tab's snapshot (stored as `cut`): the live recipe with its use
// flags and the selection drafts. What is read back is outside input: the recipe goes through the
// committed record's validator, the drafts are limited to 200, each with at most 500 seed points.
import { computed } from '@preact/signals'
import type { SelectionDraft } from '../../../cutout/colour_removal'
import type { NormPoint } from '../../../cutout/recipe'
import { finite, isObject } from '../../document/stored'
import type { UnappliedKind } from '../../document/unapplied_work'
import { cutRecord } from '../fundo_record'
import { cutState, handBackWork, unappliedWork, type CutWork } from './cut_tool'

export const MAX_DRAFTS = 200
export const MAX_DRAFT_SEEDS = 500

function readDraft(v: unknown): SelectionDraft | null {
  if (!isObject(v) || typeof v.hex !== 'string' || !/^#[0-9a-f]{6}$/i.test(v.hex)) return null
  if ((v.source !== 'pick' && v.source !== 'wand') || !Array.isArray(v.seeds)) return null
  if (v.seeds.length > MAX_DRAFT_SEEDS) return null
  const seeds: NormPoint[] = []
  for (const p of v.seeds) {
    if (!isObject(p) || !finite(p.x) || !finite(p.y)) return null
    seeds.push({ x: Math.min(1, Math.max(0, p.x)), y: Math.min(1, Math.max(0, p.y)) })
  }
  return seeds.length ? { hex: v.hex.toLowerCase(), seeds, source: v.source } : null
}

export function readCutWork(v: unknown): CutWork | null {
  if (!isObject(v)) return null
  const cut = cutRecord.validate({ recipe: v.recipe, applied: v.use === true })
  if (!cut) return null
  const draft = Array.isArray(v.draft) ? v.draft.slice(0, MAX_DRAFTS).map(readDraft).filter((d) => d !== null) : []
  return { recipe: cut.recipe, use: cut.applied, declined: v.declined === true, draft }
}

// Each part changes only when its own value does, so choosing a tool or a brush size saves nothing.
const parts = [
  computed(() => cutState.value.key),
  computed(() => cutState.value.recipe),
  computed(() => cutState.value.inUse),
  computed(() => cutState.value.declined),
  computed(() => cutState.value.drafts),
  computed(() => cutState.value.enhanceQueued),
]

export const cutUnapplied: UnappliedKind<CutWork> = {
  storedAs: 'cut',
  take: unappliedWork,
  read: readCutWork,
  restore: handBackWork,
  changes: computed(() => parts.map((p) => p.value)),
}
