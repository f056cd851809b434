// The session's record store in the browser's database: the store `sessao` of `kolmipro-projetos`,
// shared with the tools' own session records (the tab session touches only its own keys).
import { openDatabase, SESSION } from '../projects/project_db'
import type { SessionStore } from './session_writer'

function done(t: IDBTransaction): Promise<void> {
  return new Promise((ok, fail) => {
    t.oncomplete = () => ok()
    t.onerror = () => fail(t.error)
    t.onabort = () => fail(t.error ?? new Error('gravação interrompida'))
  })
}

function result<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((ok, fail) => {
    r.onsuccess = () => ok(r.result)
    r.onerror = () => fail(r.error)
  })
}

async function transaction(stores: string[], mode: IDBTransactionMode): Promise<IDBTransaction> {
  return (await openDatabase()).transaction(stores, mode)
}

export const sessionDb: SessionStore = {
  async get(key) {
    return result((await transaction([SESSION], 'readonly')).objectStore(SESSION).get(key))
  },
  async keys() {
    const keys = await result((await transaction([SESSION], 'readonly')).objectStore(SESSION).getAllKeys())
    return keys.filter((k): k is string => typeof k === 'string')
  },
  async write(put, remove) {
    const t = await transaction([SESSION], 'readwrite')
    const s = t.objectStore(SESSION)
    for (const key of remove) s.delete(key)
    for (const record of put) s.put(record)
    await done(t)
  },
  async freeSpace() {
    const e = await navigator.storage?.estimate?.()
    return e?.quota !== undefined && e.usage !== undefined ? e.quota - e.usage : null
  },
}
