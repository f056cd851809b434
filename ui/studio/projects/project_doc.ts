// Saved projects are records in the browser's own database: the original file plus its committed
// `ArtworkState`. A stored record is outside input: every field is checked and repaired here, and a
// record that cannot be repaired is refused (the list skips it; the others stay usable).
import { defaultHalftoneSettings, readStoredHalftoneSettings } from '../../halftone/settings'
import { EMPTY_RECIPE, type ArtworkState, type CutRecipe } from '../document/artwork'
import type { CropFrame } from '../document/crop_frame'

export const AUTOSAVE_ID = 'autosave'
export const MAX_PROJECT_FILE_BYTES = 40 * 1024 * 1024
export const KEPT_PROJECTS = 12

export type ProjectDoc = Readonly<{ v: 1; name: string; savedAt: number; state: ArtworkState }>
export type ProjectRecord = Readonly<{ id: string; doc: ProjectDoc; file: Blob; fileName: string }>

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v)
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)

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

/** Restored recipes are interned by content, so a reload gives the same instance for the same
 *  recipe and versions compared by identity never duplicate after reopening. */
const interned = new Map<string, CutRecipe>()
function internRecipe(r: CutRecipe): CutRecipe {
  const key = JSON.stringify(r)
  const known = interned.get(key)
  if (known) return known
  const frozen = Object.freeze({ ...r })
  interned.set(key, frozen)
  return frozen
}

function readRecipe(v: unknown): CutRecipe {
  if (!isObject(v) || !Array.isArray(v.ops) || !Array.isArray(v.strokes) || !isObject(v.refine)) return EMPTY_RECIPE
  if (v.ops.length === 0 && v.strokes.length === 0 && v.enhance == null) return EMPTY_RECIPE
  return internRecipe({ ops: v.ops, strokes: v.strokes, refine: v.refine, ...(v.enhance != null ? { enhance: v.enhance } : {}) })
}

function readFrame(v: unknown): CropFrame | null {
  if (!isObject(v)) return null
  const { x, y, w, h } = v
  if (!finite(x) || !finite(y) || !finite(w) || !finite(h)) return null
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > 1.0001 || y + h > 1.0001) return null
  return { x, y, w, h }
}

export function readArtworkState(v: unknown): ArtworkState | null {
  if (!isObject(v)) return null
  const cut = isObject(v.cut) ? v.cut : {}
  const ht = isObject(v.ht) ? v.ht : {}
  return {
    cfg: readStoredHalftoneSettings(v.cfg, defaultHalftoneSettings),
    cut: { recipe: readRecipe(cut.recipe), applied: cut.applied === true },
    frame: readFrame(v.frame),
    ht: { applied: ht.applied === true, cfg: readStoredHalftoneSettings(ht.cfg, defaultHalftoneSettings) },
  }
}

/** The stored document as a valid one, or null when it cannot be used. */
export function readProjectDoc(v: unknown): ProjectDoc | null {
  if (!isObject(v) || v.v !== 1 || !isObject(v.state)) return null
  const state = readArtworkState(v.state)
  if (!state) return null
  const rawName = typeof v.name === 'string' ? Array.from(v.name.trim()).slice(0, 80).join('') : ''
  return { v: 1, name: rawName || 'Projeto sem nome', savedAt: finite(v.savedAt) ? v.savedAt : 0, state }
}

/** The whole stored record, or null (no file, wrong types, bad document). */
export function readProjectRecord(v: unknown): ProjectRecord | null {
  if (!isObject(v) || typeof v.id !== 'string' || !(v.file instanceof Blob)) return null
  const doc = readProjectDoc(v.doc)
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
