// Saved projects are records in the browser's own database: the original file plus its committed
// `ArtworkState`. A stored record is outside input: every field is checked and repaired here (each
// tool's record by its own validator), and a record that cannot be repaired is refused (the list
// skips it; the others stay usable). The stored state is `{cfg, ...each record under its stored name}`;
// beside it the document keeps the Vetorizar tool's settings and source choice, which are no record.
import { defaultHalftoneSettings, readStoredHalftoneSettings } from '../../halftone/settings'
import { restoreVectoriseChoice, type VectoriseChoice } from '../../vector/settings'
import type { ArtworkState } from '../document/artwork'
import { finite, isObject } from '../document/stored'
import { RECORD_KINDS } from '../tools/registry'
import { readRecords, storeRecords } from '../tools/tool_record'

export const AUTOSAVE_ID = 'autosave'
export const MAX_PROJECT_FILE_BYTES = 40 * 1024 * 1024
export const KEPT_PROJECTS = 12

export type ProjectDoc = Readonly<{ v: 1; name: string; savedAt: number; state: ArtworkState; vectorise: VectoriseChoice }>
/** A project as it is stored (structured-clone data only). */
export type StoredProject = Readonly<{
  id: string
  doc: Readonly<{ v: 1; name: string; savedAt: number; state: unknown; vectorise: VectoriseChoice }>
  file: Blob
  fileName: string
}>
export type ProjectRecord = Readonly<{ id: string; doc: ProjectDoc; file: Blob; fileName: string }>

export function newProjectId(now = Date.now(), random = Math.random): string {
  let tail = ''
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36)
  return `p-${now.toString(36)}-${tail}`
}

const two = (n: number) => String(n).padStart(2, '0')
export const dayMonthTime = (d: Date) => `${two(d.getDate())}/${two(d.getMonth() + 1)} ${two(d.getHours())}:${two(d.getMinutes())}`

/** "logo · 14/12/2026 10:31": the image name without extension (at most 50 characters) and when. */
export function projectName(imageName: string, at: Date): string {
  const dot = imageName.lastIndexOf('.')
  const base = Array.from((dot > 0 ? imageName.slice(0, dot) : imageName).trim()).slice(0, 50).join('').trim() || 'Projeto'
  return `${base} · ${two(at.getDate())}/${two(at.getMonth() + 1)}/${at.getFullYear()} ${two(at.getHours())}:${two(at.getMinutes())}`
}

export const draftName = (imageName: string) => `Rascunho · ${imageName}`

export function readArtworkState(v: unknown): ArtworkState | null {
  if (!isObject(v)) return null
  return { cfg: readStoredHalftoneSettings(v.cfg, defaultHalftoneSettings), records: readRecords(v, RECORD_KINDS) }
}

/** The state as stored: the live settings and each tool's record under its stored name. */
export const storeArtworkState = (s: ArtworkState) => ({ cfg: s.cfg, ...storeRecords(s.records) })

/** A time a Date can hold (±8.64e15 ms): a larger finite number would show as "NaN/NaN". */
const isDate = (v: unknown): v is number => finite(v) && Math.abs(v) <= 8.64e15

/** The stored document as a valid one, or null when it cannot be used. */
export function readProjectDoc(v: unknown): ProjectDoc | null {
  if (!isObject(v) || v.v !== 1 || !isObject(v.state)) return null
  const state = readArtworkState(v.state)
  if (!state) return null
  const rawName = typeof v.name === 'string' ? Array.from(v.name.trim()).slice(0, 80).join('') : ''
  // A project saved before the settings were kept has none: the defaults.
  return { v: 1, name: rawName || 'Projeto sem nome', savedAt: isDate(v.savedAt) ? v.savedAt : 0, state, vectorise: restoreVectoriseChoice(v.vectorise) }
}

/** The whole stored record, or null (no file, wrong types, bad document). A record the validators
 *  cannot even walk (a cycle, a value JSON cannot write) is as unusable as any other bad record:
 *  it never hides the rest of the list. */
export function readProjectRecord(v: unknown): ProjectRecord | null {
  if (!isObject(v) || typeof v.id !== 'string' || !(v.file instanceof Blob)) return null
  let doc: ProjectDoc | null
  try {
    doc = readProjectDoc(v.doc)
  } catch {
    return null
  }
  if (!doc) return null
  return { id: v.id, doc, file: v.file, fileName: typeof v.fileName === 'string' && v.fileName ? v.fileName : 'imagem' }
}

export type ProjectEntry = Readonly<{ id: string; name: string; savedAt: number; auto: boolean }>

/** The automatic draft first, then newest first. */
export function sortEntries(entries: readonly ProjectEntry[]): ProjectEntry[] {
  return [...entries].sort((a, b) => (a.auto !== b.auto ? (a.auto ? -1 : 1) : b.savedAt - a.savedAt))
}

/** Ids to delete so that only the newest `KEPT_PROJECTS` projects (the draft aside) remain. */
export function idsToPrune(entries: readonly ProjectEntry[]): string[] {
  return sortEntries(entries)
    .filter((e) => !e.auto)
    .slice(KEPT_PROJECTS)
    .map((e) => e.id)
}
