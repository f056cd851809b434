// The working session on the interface thread: claims the writer role, restores the previous
// session at start, saves the open tabs as the user works and on leaving, and owns the status the
// header shows. One owner: this module.
import { computed, effect, signal } from '@preact/signals'
import { snapshotActive, type Studio } from '../document/studio'
import { takeUnapplied, unappliedChanges } from '../document/unapplied_work'
import { appendTabs, notify, openStoredTabs, showError, state, toolPending } from '../store'
import { registerFlush } from './flush'
import { sessionDb } from './session_db'
import { newEpoch, READER_NOTE, restoreNotice, RESTORE_FAILED_TEXT, SAVE_FAILED_TEXT, skipMessage } from './session_records'
import { createSessionWriter, readSession, type RestoredSession, type SessionStore, type SessionWriter } from './session_writer'
import { claimWriter, type Role } from './writer_lock'

export type SessionStatus = Readonly<
  { kind: 'idle' } | { kind: 'saving' } | { kind: 'other' } | { kind: 'saved'; at: number } | { kind: 'error'; message: string }
>

export const SAVE_SOON_MS = 700
export const SAVE_NOW_AFTER_MS = 3000
/** Set while a restored tab opens; found at the next start, it means that tab broke the page. */
export const RESTORING_MARK = 'kp:sessao-restaurando'

const status = signal<SessionStatus>({ kind: 'idle' })
const role = signal<Role | null>(null)
export const sessionStatus = computed(() => status.value)
/** The reader window's note, while an image is open. */
export const sessionNote = computed(() => (role.value === 'reader' && state.value.image ? READER_NOTE : ''))

let writer: SessionWriter | null = null
let ready = false
let restoring = false
let written = false // a session of this window (or adopted by it) is in the store
let paused = false // the stored work was cleared: nothing is stored until the work changes
let changes = 0
let lastStart = 0
let timer: ReturnType<typeof setTimeout> | undefined

function readMark(): { epoch: string; id: number } | null {
  try {
    const v = JSON.parse(localStorage.getItem(RESTORING_MARK) ?? 'null')
    return v && typeof v.epoch === 'string' && Number.isSafeInteger(v.id) ? v : null
  } catch {
    return null
  }
}

function setMark(v: { epoch: string; id: number } | null): void {
  try {
    if (v) localStorage.setItem(RESTORING_MARK, JSON.stringify(v))
    else localStorage.removeItem(RESTORING_MARK)
  } catch {}
}

/** Opens the stored tabs; answers how many came back. */
async function restore(session: RestoredSession): Promise<number> {
  const mark = readMark()
  const broken = mark?.epoch === session.epoch ? mark.id : null
  const tabs = session.tabs.filter((t) => t.id !== broken)
  const skipped = session.tabs.length - tabs.length
  restoring = true
  try {
    const r = tabs.length ? await openStoredTabs(tabs, session.active, (id) => setMark({ epoch: session.epoch, id })) : { kept: 0, failed: 0 }
    if (r.kept) notify(restoreNotice(r.kept, r.failed + skipped))
    else showError(RESTORE_FAILED_TEXT)
    return r.kept
  } finally {
    restoring = false
    // cleared once the restored tab has been drawn (or the page left normally); the desktop window
    // does not always run the frames of a page that has just started, so a timer clears it too
    const clear = () => setMark(null)
    requestAnimationFrame(() => requestAnimationFrame(clear))
    setTimeout(clear, 2000)
  }
}

async function becomeWriter(store: SessionStore): Promise<void> {
  role.value = 'writer'
  status.value = { kind: 'idle' }
  writer = createSessionWriter(store, newEpoch())
  const session = await readSession(store).catch(() => null)
  if (session) {
    if (state.peek().tabs.length) {
      appendTabs(session.tabs) // work opened meanwhile is kept; the stored tabs come back beside it
    } else {
      writer.adopt(session)
      // A session that could not be reopened stays stored for the next start (its files may open
      // then) until new work replaces it: the empty studio does not clear it.
      written = (await restore(session)) > 0
    }
  }
  ready = true
  registerFlush(saveSession)
  schedule()
}

function resultStatus(r: { ok: boolean; skipped: Parameters<typeof skipMessage>[0]; partial: string[] }): SessionStatus {
  const message = skipMessage(r.skipped, r.partial)
  if (message) return { kind: 'error', message }
  return r.ok ? { kind: 'saved', at: Date.now() } : { kind: 'error', message: SAVE_FAILED_TEXT }
}

/** Saves the session now; true when every open tab was stored. */
export async function saveSession(): Promise<boolean> {
  clearTimeout(timer)
  if (paused) return true // what the user asked for: the open tabs are not kept
  if (!writer || !ready || restoring) return false
  const s = state.peek()
  if (!s.tabs.length) {
    if (written) {
      written = false
      status.value = { kind: 'idle' }
      await writer.clear().catch(() => {})
    }
    return true
  }
  const active = s.tabs.find((t) => t.id === s.activeTab)
  if (!active || s.image?.file !== active.file) return false
  lastStart = Date.now()
  const seen = changes
  const snap = snapshotActive(s, toolPending.peek(), takeUnapplied(s.image))
  const r = await writer.save(snap.activeTab, snap.tabs).catch(() => ({ ok: false, skipped: [], partial: [] }))
  if (!r) return false // a newer save took its place
  written ||= r.ok
  if (seen === changes) status.value = resultStatus(r)
  return r.ok && !r.skipped.length && !r.partial.length
}

function schedule(): void {
  clearTimeout(timer)
  timer = setTimeout(() => void saveSession(), Date.now() - lastStart > SAVE_NOW_AFTER_MS ? 0 : SAVE_SOON_MS)
}

/** What a save stores changed (fields of the immutable studio compared by identity). */
const FIELDS = ['tabs', 'activeTab', 'cfg', 'stage', 'versions', 'committed', 'cropInForce', 'cropDraft', 'image'] as const
const changed = (a: Studio, b: Studio) => FIELDS.some((f) => a[f] !== b[f])

/** Deletes the stored tab session and stores nothing more until the open work changes; resolves
 *  once a save already under way has finished, so nothing written before is left behind. */
export async function forgetSession(): Promise<void> {
  clearTimeout(timer)
  paused = true
  written = false
  setMark(null)
  if (writer) await writer.clear()
  status.value = { kind: 'idle' }
}

/** Starts the session: the lock, the restore, the saves. Returns the dispose. */
export function startSession(store: SessionStore = sessionDb): () => void {
  void claimWriter(() => void becomeWriter(store)).then((r) => {
    if (r === 'writer') return becomeWriter(store)
    role.value = 'reader'
    status.value = { kind: 'other' }
  })
  let last = state.peek()
  let lastWork = unappliedChanges.peek()
  const stop = effect(() => {
    const s = state.value
    const work = unappliedChanges.value // the tools' unapplied work (the removal's recipe and drafts)
    if (!changed(s, last) && work === lastWork) return
    last = s
    lastWork = work
    changes++
    paused = false
    if (!writer || !ready) return
    if (s.tabs.length) status.value = { kind: 'saving' }
    schedule()
  })
  const onHidden = () => {
    if (document.visibilityState === 'hidden') void saveSession()
  }
  const onLeave = () => {
    setMark(null)
    void saveSession()
  }
  document.addEventListener('visibilitychange', onHidden)
  window.addEventListener('pagehide', onLeave)
  return () => {
    clearTimeout(timer)
    stop()
    document.removeEventListener('visibilitychange', onHidden)
    window.removeEventListener('pagehide', onLeave)
  }
}
