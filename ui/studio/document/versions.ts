// Versions of an artwork: each applied change adds one; the first is always the plain original and
// at most 12 are kept. Equal candidates re-activate an existing version instead of adding a new one.
// A version is the tools' committed records; equality and labels come from each record's kind.
import { recordsEqual, recordsLabel, type Committed } from '../tools/tool_record'

export type ArtworkVersion = Readonly<{ id: number; records: Committed }>
export type VersionList = Readonly<{ workKey: number; list: readonly ArtworkVersion[]; active: number }>

export const MAX_VERSIONS = 12

export function activeVersion(v: VersionList): ArtworkVersion {
  return v.list.find((x) => x.id === v.active) ?? v.list[0]
}

/** Adds or activates a version. `nextId` is the workspace counter; the result says what it used. */
export function addVersion(
  v: VersionList,
  workKey: number,
  candidate: Committed,
  nextId: number,
): { versions: VersionList; nextId: number } {
  if (v.workKey !== workKey) return { versions: v, nextId }
  if (recordsEqual(activeVersion(v).records, candidate)) return { versions: v, nextId }
  const existing = v.list.find((x) => recordsEqual(x.records, candidate))
  if (existing) return { versions: { ...v, active: existing.id }, nextId }
  const added: ArtworkVersion = { id: nextId, records: candidate }
  let list = [...v.list, added]
  if (list.length > MAX_VERSIONS) list = [list[0], ...list.slice(list.length - (MAX_VERSIONS - 1))]
  return { versions: { workKey: v.workKey, list, active: added.id }, nextId: nextId + 1 }
}

export const versionLabel = recordsLabel

/** Labels of a list, with " (n)" for labels that occur more than once. */
export function versionListLabels(list: readonly Committed[]): string[] {
  const base = list.map((v) => versionLabel(v))
  const seen = new Map<string, number>()
  return base.map((label) => {
    if (base.filter((l) => l === label).length < 2) return label
    const n = (seen.get(label) ?? 0) + 1
    seen.set(label, n)
    return `${label} (${n})`
  })
}
