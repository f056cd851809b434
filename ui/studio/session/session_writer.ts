// The tab-session writer and reader over a small record store (IndexedDB in the studio, a map in
// tests). A tab's file and its snapshot are written in one transaction, so a crash never pairs a new
// image with an old snapshot; the manifest and the removal of dropped tabs' records are a second one.
import { digestJson, isObject } from '../document/stored'
import type { ArtworkTab } from '../document/studio'
import {
  chooseTabs,
  fileKey,
  MANIFEST_KEY,
  manifestOf,
  readManifest,
  readSnapshot,
  sameManifest,
  storeSnapshot,
  tabIdOfKey,
  tabKey,
  type Manifest,
  type Skipped,
} from './session_records'

export type SessionStore = Readonly<{
  get: (key: string) => Promise<unknown>
  keys: () => Promise<string[]>
  /** Puts every record and deletes every key in one transaction. */
  write: (put: readonly object[], remove: readonly string[]) => Promise<void>
  /** Free bytes, or null when the platform does not say. */
  freeSpace: () => Promise<number | null>
}>

export type SaveResult = Readonly<{ ok: boolean; skipped: Skipped[]; partial: string[] }>
export type RestoredSession = Readonly<{ active: number; tabs: ArtworkTab[]; epoch: string }>

/** Free quota needed to store a file of `size` bytes. */
export const roomFor = (size: number, free: number | null) => free === null || free > size * 1.25 + 5 * 1024 * 1024

export function createSessionWriter(store: SessionStore, epoch: string, now: () => number = Date.now) {
  const files = new Map<number, Blob>() // what this writer wrote (or adopted) under `file-{id}`
  const signatures = new Map<number, string>()
  let manifest: Manifest | null = null
  let queue: Promise<unknown> = Promise.resolve()
  let requested = 0

  const forget = (ids: Iterable<number>) => {
    for (const id of ids) {
      files.delete(id)
      signatures.delete(id)
    }
  }

  async function run(active: number | null, tabs: readonly ArtworkTab[]): Promise<SaveResult> {
    const { kept, skipped } = chooseTabs(tabs, active)
    const partial: string[] = []
    const stored: ArtworkTab[] = []
    for (const t of kept) {
      const put: object[] = []
      const newFile = files.get(t.id) !== t.file
      if (newFile) {
        if (!roomFor(t.file.size, await store.freeSpace().catch(() => null))) {
          skipped.push({ name: t.name, reason: 'espaco' })
          continue
        }
        put.push({ id: fileKey(t.id), file: t.file, epoch })
      }
      const value = t.state ? storeSnapshot(t.state, t.extra) : null
      const signature = digestJson(value) // masks by digest: a mask as JSON text is megabytes
      const snapshotChanged = signatures.get(t.id) !== signature
      if (value && (snapshotChanged || newFile)) put.push({ id: tabKey(t.id), value, epoch })
      // The old snapshot must never be read with a new file: replaced together, or removed.
      const remove = newFile && !value ? [tabKey(t.id)] : []
      if (put.length || remove.length) {
        try {
          await store.write(put, remove)
        } catch {
          if (newFile) {
            skipped.push({ name: t.name, reason: 'erro' })
            continue
          }
          partial.push(t.name)
          stored.push(t)
          continue
        }
      }
      files.set(t.id, t.file)
      signatures.set(t.id, signature)
      stored.push(t)
    }
    if (!stored.length) return { ok: false, skipped, partial }
    const next = manifestOf(epoch, now(), active, stored)
    if (sameManifest(manifest, next)) return { ok: true, skipped, partial }
    const keep = new Set(stored.map((t) => t.id))
    const drop = (await store.keys().catch(() => [] as string[])).filter((k) => {
      const id = tabIdOfKey(k)
      return id !== null && !keep.has(id)
    })
    try {
      await store.write([{ ...next, id: MANIFEST_KEY }], drop)
    } catch {
      return { ok: false, skipped, partial }
    }
    manifest = next
    forget([...files.keys()].filter((id) => !keep.has(id)))
    return { ok: true, skipped, partial }
  }

  function enqueue<T>(op: () => Promise<T>): Promise<T> {
    const p = queue.then(op, op)
    queue = p.catch(() => {})
    return p
  }

  return {
    /** Writes the session of these tabs; nothing (undefined) when a newer save was asked meanwhile. */
    save(active: number | null, tabs: readonly ArtworkTab[]): Promise<SaveResult | undefined> {
      const mine = ++requested
      return enqueue(async () => (mine === requested ? run(active, tabs) : undefined))
    },
    /** Deletes the tab session's records and forgets what was written. */
    clear(): Promise<void> {
      return enqueue(async () => {
        const keys = (await store.keys()).filter((k) => k === MANIFEST_KEY || tabIdOfKey(k) !== null)
        await store.write([], keys)
        manifest = null
        forget([...files.keys()])
      })
    },
    /** Takes over a session read at start: its files count as already stored under this epoch. */
    adopt(session: RestoredSession): void {
      epoch = session.epoch
      for (const t of session.tabs) files.set(t.id, t.file)
    },
  }
}

export type SessionWriter = ReturnType<typeof createSessionWriter>

/** The stored session: tabs whose file record carries the manifest's epoch, each with its validated
 *  snapshot (none when its record is missing, foreign or unusable). Null when nothing survives. */
export async function readSession(store: SessionStore): Promise<RestoredSession | null> {
  const manifest = readManifest(await store.get(MANIFEST_KEY))
  if (!manifest) return null
  const tabs: ArtworkTab[] = []
  for (const m of manifest.tabs) {
    const f = await store.get(fileKey(m.id))
    if (!isObject(f) || f.epoch !== manifest.epoch || !(f.file instanceof Blob)) continue
    const t = await store.get(tabKey(m.id))
    const { state, extra } = readSnapshot(isObject(t) && t.epoch === manifest.epoch ? t.value : null)
    const file = new File([f.file], m.fileName, { type: m.fileType })
    tabs.push({ id: m.id, name: m.name, file, state, extra, dirty: m.dirty })
  }
  if (!tabs.length) return null
  const active = tabs.some((t) => t.id === manifest.active) ? manifest.active : tabs[0].id
  return { active, tabs, epoch: manifest.epoch }
}
