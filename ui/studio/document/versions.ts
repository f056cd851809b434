// Versions of an artwork: each applied change adds one; the first is always the plain original and
// at most 12 are kept. Equal candidates re-activate an existing version instead of adding a new one.
import { halftoneSettingsEqual } from '../../halftone/settings'
import type { CutState, HalftoneState } from './artwork'
import { frameKey, type CropFrame } from './crop_frame'

export type ArtworkVersion = Readonly<{ id: number; cut: CutState; frame: CropFrame | null; ht: HalftoneState }>
export type VersionCandidate = Omit<ArtworkVersion, 'id'>
export type VersionList = Readonly<{ workKey: number; list: readonly ArtworkVersion[]; active: number }>

export const MAX_VERSIONS = 12

export function versionsEqual(a: VersionCandidate, b: VersionCandidate): boolean {
  if (a.cut.applied !== b.cut.applied) return false
  if (a.cut.applied && a.cut.recipe !== b.cut.recipe) return false
  if (frameKey(a.frame) !== frameKey(b.frame)) return false
  if (a.ht.applied !== b.ht.applied) return false
  return !a.ht.applied || halftoneSettingsEqual(a.ht.cfg, b.ht.cfg)
}

export function activeVersion(v: VersionList): ArtworkVersion {
  return v.list.find((x) => x.id === v.active) ?? v.list[0]
}

/** Adds or activates a version. `nextId` is the workspace counter; the result says what it used. */
export function addVersion(
  v: VersionList,
  workKey: number,
  candidate: VersionCandidate,
  nextId: number,
): { versions: VersionList; nextId: number } {
  if (v.workKey !== workKey) return { versions: v, nextId }
  if (versionsEqual(activeVersion(v), candidate)) return { versions: v, nextId }
  const existing = v.list.find((x) => versionsEqual(x, candidate))
  if (existing) return { versions: { ...v, active: existing.id }, nextId }
  const added: ArtworkVersion = { id: nextId, cut: candidate.cut, frame: candidate.frame, ht: candidate.ht }
  let list = [...v.list, added]
  if (list.length > MAX_VERSIONS) list = [list[0], ...list.slice(list.length - (MAX_VERSIONS - 1))]
  return { versions: { workKey: v.workKey, list, active: added.id }, nextId: nextId + 1 }
}

export function versionLabel(v: VersionCandidate, includeHalftone = true): string {
  const parts: string[] = []
  if (v.cut.applied) parts.push('Sem fundo')
  if (v.frame) parts.push(parts.length ? 'recortada' : 'Recortada')
  if (v.ht.applied && includeHalftone) parts.push(parts.length ? 'halftone' : 'Halftone')
  return parts.length ? parts.join(' + ') : 'Original'
}

/** Labels of a list, with " (n)" for labels that occur more than once. */
export function versionListLabels(list: readonly VersionCandidate[]): string[] {
  const base = list.map((v) => versionLabel(v))
  const seen = new Map<string, number>()
  return base.map((label) => {
    if (base.filter((l) => l === label).length < 2) return label
    const n = (seen.get(label) ?? 0) + 1
    seen.set(label, n)
    return `${label} (${n})`
  })
}
