// The records of the working session in the browser's database (store `sessao`): the manifest
// `session`, one `file-{id}` and one `tab-{id}` per open tab, all tagged with the writer's epoch. What
// is read back is outside input: every field is checked here with the saved projects' readers.
import { defaultHalftoneSettings, readStoredHalftoneSettings } from '../../halftone/settings'
import { restoreVectoriseChoice } from '../../vector/settings'
import type { ArtworkState } from '../document/artwork'
import { normalizeFrame } from '../document/crop_frame'
import { finite, isObject } from '../document/stored'
import type { ArtworkExtra, ArtworkTab } from '../document/studio'
import { readUnapplied } from '../document/unapplied_work'
import { readArtworkState, storeArtworkState } from '../projects/project_doc'
import { cropRecord } from '../tools/recorte_record'
import { RECORD_KINDS, TOOLS } from '../tools/registry'
import { readRecords, storeRecords, type Committed } from '../tools/tool_record'
import { MAX_VERSIONS } from '../document/versions'
import { HOME_TOOL } from '../tools/home_tool'
import { inDesktop, STORAGE } from '../../platform/where'

export const MANIFEST_KEY = 'session'
export const fileKey = (id: number) => `file-${id}`
export const tabKey = (id: number) => `tab-${id}`
/** The tab id of a tab-session record key other than the manifest, or null. */
export function tabIdOfKey(key: string): number | null {
  const m = /^(?:file|tab)-(\d+)$/.exec(key)
  return m ? Number(m[1]) : null
}

export const MAX_SESSION_TABS = 12
export const MAX_SESSION_FILE_BYTES = 40 * 1024 * 1024
export const MAX_SESSION_TOTAL_BYTES = 150 * 1024 * 1024

export type SkipReason = 'grande' | 'espaco' | 'erro'
export type Skipped = Readonly<{ name: string; reason: SkipReason }>

export type ManifestTab = Readonly<{ id: number; name: string; fileName: string; fileType: string; dirty: boolean }>
export type Manifest = Readonly<{ v: 1; epoch: string; savedAt: number; active: number; tabs: readonly ManifestTab[] }>

/** `{time in base 36}-{8 random base-36 characters}`: made once per writer. */
export function newEpoch(now = Date.now(), random = Math.random): string {
  let tail = ''
  for (let i = 0; i < 8; i++) tail += Math.floor(random() * 36).toString(36)
  return `${now.toString(36)}-${tail}`
}

/** Which tabs are stored: the active one first, then tab order, within the count and size limits.
 *  `kept` is in tab order. */
export function chooseTabs(tabs: readonly ArtworkTab[], active: number | null): { kept: ArtworkTab[]; skipped: Skipped[] } {
  const ordered = [...tabs.filter((t) => t.id === active), ...tabs.filter((t) => t.id !== active)]
  const keep = new Set<number>()
  const skipped: Skipped[] = []
  let total = 0
  for (const t of ordered) {
    if (t.file.size > MAX_SESSION_FILE_BYTES) skipped.push({ name: t.name, reason: 'grande' })
    else if (keep.size >= MAX_SESSION_TABS || total + t.file.size > MAX_SESSION_TOTAL_BYTES) skipped.push({ name: t.name, reason: 'espaco' })
    else {
      keep.add(t.id)
      total += t.file.size
    }
  }
  return { kept: tabs.filter((t) => keep.has(t.id)), skipped }
}

export function manifestOf(epoch: string, savedAt: number, active: number | null, stored: readonly ArtworkTab[]): Manifest {
  return {
    v: 1,
    epoch,
    savedAt,
    active: stored.some((t) => t.id === active) ? active! : stored[0].id,
    tabs: stored.map((t) => ({ id: t.id, name: t.name, fileName: t.file.name || t.name, fileType: t.file.type, dirty: t.dirty })),
  }
}

export const sameManifest = (a: Manifest | null, b: Manifest) =>
  !!a && JSON.stringify({ ...a, savedAt: 0 }) === JSON.stringify({ ...b, savedAt: 0 })

const cut = (s: string, n: number) => Array.from(s).slice(0, n).join('')

/** The manifest as stored, validated, or null when there is no usable session. */
export function readManifest(v: unknown): Manifest | null {
  if (!isObject(v) || v.v !== 1 || !Array.isArray(v.tabs)) return null
  const tabs: ManifestTab[] = []
  for (const t of v.tabs.slice(0, MAX_SESSION_TABS)) {
    if (!isObject(t) || !Number.isSafeInteger(t.id) || (t.id as number) < 0 || tabs.some((x) => x.id === t.id)) continue
    if (typeof t.fileName !== 'string') continue
    const fileName = cut(t.fileName, 200)
    const name = (typeof t.name === 'string' ? cut(t.name.trim(), 80) : '') || fileName || 'Arte'
    tabs.push({ id: t.id as number, name, fileName, fileType: typeof t.fileType === 'string' ? cut(t.fileType, 80) : '', dirty: t.dirty === true })
  }
  if (!tabs.length) return null
  const active = tabs.some((t) => t.id === v.active) ? (v.active as number) : tabs[0].id
  const epoch = typeof v.epoch === 'string' && v.epoch.length >= 1 && v.epoch.length <= 80 ? v.epoch : ''
  return { v: 1, epoch, savedAt: finite(v.savedAt) ? v.savedAt : 0, active, tabs }
}

/** A tab's snapshot as stored: structured-clone data only (each record under its stored name). */
export function storeSnapshot(state: ArtworkState, extra: ArtworkExtra | null) {
  return {
    state: storeArtworkState(state),
    extra: extra && {
      cfg: extra.cfg,
      stage: extra.stage,
      versions: extra.versions && { active: extra.versions.active, list: extra.versions.list.map((v) => ({ id: v.id, ...storeRecords(v.records) })) },
      crop: extra.crop,
      vectorise: extra.vectorise,
      ...extra.unapplied,
    },
  }
}

const readFrame = (v: unknown) => normalizeFrame(cropRecord.validate(v))

function readVersions(v: unknown): ArtworkExtra['versions'] {
  if (!isObject(v) || !Array.isArray(v.list)) return null
  const list: { id: number; records: Committed }[] = []
  for (const x of v.list.slice(0, MAX_VERSIONS)) {
    if (!isObject(x) || !Number.isSafeInteger(x.id) || (x.id as number) < 0 || list.some((y) => y.id === x.id)) return null
    list.push({ id: x.id as number, records: readRecords(x, RECORD_KINDS) })
  }
  if (!list.length) return null
  return { list, active: list.some((x) => x.id === v.active) ? (v.active as number) : list[list.length - 1].id }
}

/** A stored `ArtworkExtra`; each unusable field falls back on its own, a non-object gives null. */
export function readExtra(v: unknown): ArtworkExtra | null {
  if (!isObject(v)) return null
  const crop = isObject(v.crop) ? v.crop : {}
  return {
    cfg: readStoredHalftoneSettings(v.cfg, defaultHalftoneSettings),
    stage: TOOLS.some((t) => t.id === v.stage) ? (v.stage as string) : HOME_TOOL,
    versions: readVersions(v.versions),
    crop: { applied: readFrame(crop.applied), draft: readFrame(crop.draft) },
    vectorise: restoreVectoriseChoice(v.vectorise),
    unapplied: readUnapplied(v),
  }
}

/** The stored `tab-{id}` value as a state and extra (both null when unusable). */
export function readSnapshot(v: unknown): { state: ArtworkState | null; extra: ArtworkExtra | null } {
  if (!isObject(v)) return { state: null, extra: null }
  const state = readArtworkState(v.state)
  return { state, extra: state ? readExtra(v.extra) : null }
}

// Texts shown to the user.

export const SAVE_FAILED_TEXT =
  inDesktop
    ? 'Não foi possível guardar as abas neste computador (espaço cheio ou bloqueio). Ao reabrir, elas não voltam — salve o projeto.'
    : 'Não foi possível guardar as abas neste navegador (modo privado, espaço cheio ou bloqueio). Ao recarregar, elas não voltam — salve o projeto.'
export const RESTORE_FAILED_TEXT =
  'Não foi possível reabrir as artes da sessão anterior (os arquivos guardados não abriram). Abra a arte de novo ou use um projeto salvo.'
export const READER_NOTE =
  'Outra aba do navegador já guarda a sessão do KolmiPro: esta não guarda nem restaura nada, para um trabalho não apagar o outro. Quando a outra fechar, esta passa a guardar sozinha.'

const REASON_TEXT: Readonly<Record<string, string>> = {
  grande: 'arquivo grande demais (acima de 40 MB)',
  espaco: inDesktop ? 'sem espaço neste computador' : 'sem espaço no navegador',
}

/** What will not come back after a reload, or null when everything was stored. */
export function skipMessage(skipped: readonly Skipped[], partial: readonly string[]): string | null {
  const parts: string[] = []
  if (skipped.length) {
    const head = skipped.length === 1 ? 'Ao recarregar, esta aba não volta: ' : `Ao recarregar, estas ${skipped.length} abas não voltam: `
    const names = skipped.slice(0, 3).map((s) => `“${s.name}” (${REASON_TEXT[s.reason] ?? `${STORAGE} recusou a gravação`})`)
    parts.push(`${head}${names.join(', ')}${skipped.length > 3 ? ' e outras' : ''}.`)
  }
  if (partial.length) parts.push(`${partial.length === 1 ? `“${partial[0]}” volta` : `${partial.length} abas voltam`} sem os ajustes (não coube ${inDesktop ? 'no espaço guardado' : 'no navegador'}).`)
  return parts.length ? `${parts.join(' ')} Salve o projeto para não perder o trabalho.` : null
}

/** The notice when the first restored tab opened. */
export function restoreNotice(tabs: number, failed: number): string {
  const head = tabs === 1 ? 'A arte da sessão anterior voltou' : `As ${tabs} artes da sessão anterior voltaram`
  return `${head}${failed ? `; ${failed} não pôde(ram) ser aberta(s)` : ''}.`
}
