// The database `kolmipro-projetos` (version 2): store `projetos` for saved projects and `sessao` for
// the working session and the tools' records. Every failure here is reported as a value.
import { idsToPrune, readProjectRecord, sortEntries, type ProjectEntry, type ProjectRecord, type StoredProject, AUTOSAVE_ID } from './project_doc'

export const DB_NAME = 'kolmipro-projetos'
export const DB_VERSION = 2
export const PROJECTS = 'projetos'
export const SESSION = 'sessao'

let opening: Promise<IDBDatabase> | null = null

function request<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((ok, fail) => {
    r.onsuccess = () => ok(r.result)
    r.onerror = () => fail(r.error)
  })
}

export function openDatabase(): Promise<IDBDatabase> {
  opening ??= new Promise<IDBDatabase>((ok, fail) => {
    if (typeof indexedDB === 'undefined') return fail(new Error('sem armazenamento'))
    const r = indexedDB.open(DB_NAME, DB_VERSION)
    r.onupgradeneeded = () => {
      for (const store of [PROJECTS, SESSION]) if (!r.result.objectStoreNames.contains(store)) r.result.createObjectStore(store, { keyPath: 'id' })
    }
    r.onblocked = () => fail(new Error('atualização do banco bloqueada'))
    r.onsuccess = () => ok(r.result)
    r.onerror = () => fail(r.error)
  }).catch((e) => {
    opening = null
    throw e
  })
  return opening
}

async function store(mode: IDBTransactionMode): Promise<IDBObjectStore> {
  return (await openDatabase()).transaction(PROJECTS, mode).objectStore(PROJECTS)
}

export async function putProject(record: StoredProject): Promise<void> {
  await request((await store('readwrite')).put(record))
}

export async function readProject(id: string): Promise<ProjectRecord | null> {
  return readProjectRecord(await request((await store('readonly')).get(id)))
}

export async function deleteProject(id: string): Promise<void> {
  await request((await store('readwrite')).delete(id))
}

export type ProjectList = Readonly<{ entries: ProjectEntry[]; skipped: number }>

/** Valid projects (the draft first, then newest first) and how many stored records were unusable. */
export async function listProjects(): Promise<ProjectList> {
  let raw: unknown[]
  try {
    raw = await request((await store('readonly')).getAll())
  } catch {
    return { entries: [], skipped: 0 }
  }
  const entries: ProjectEntry[] = []
  for (const r of raw) {
    const p = readProjectRecord(r)
    if (p) entries.push({ id: p.id, name: p.doc.name, savedAt: p.doc.savedAt, auto: p.id === AUTOSAVE_ID })
  }
  return { entries: sortEntries(entries), skipped: raw.length - entries.length }
}

/** Empties the saved projects and the session's store (every tool's records) in one transaction. */
export async function clearStoredRecords(): Promise<void> {
  const t = (await openDatabase()).transaction([PROJECTS, SESSION], 'readwrite')
  t.objectStore(PROJECTS).clear()
  t.objectStore(SESSION).clear()
  await new Promise<void>((ok, fail) => {
    t.oncomplete = () => ok()
    t.onerror = () => fail(t.error)
    t.onabort = () => fail(t.error ?? new Error('limpeza interrompida'))
  })
}

export async function pruneProjects(): Promise<void> {
  const { entries } = await listProjects()
  for (const id of idsToPrune(entries)) await deleteProject(id)
}
