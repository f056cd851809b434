// The update notice on the interface thread: checks on a schedule through the host, keeps the
// published update and the state the dialogs show, downloads with progress, saves the open work and
// asks the host to install. One owner: this module. Outside the host there is no updater.
import { computed, signal } from '@preact/signals'
import { appVersion, isHost, updateCheck, updateDownload, updateInstall } from '../../platform/host'
import { flushAll } from '../session/flush'
import {
  DISMISSED_KEY,
  FIRST_CHECK_MS,
  friendlyError,
  isBusy,
  LAST_CHECK_KEY,
  LAST_RUN_KEY,
  nextCheckDelay,
  NO_UPDATER,
  PROGRESS_MS_KEY,
  progressInterval,
  readInfo,
  RECHECK_ON_RETURN_MS,
  SAVE_BEFORE_INSTALL_FAILED,
  SNOOZE_MS,
  snoozed,
  type Info,
  type UpdateState,
} from './update_records'

const SAVE_TRIES = 4
const SAVE_RETRY_MS = 700

const current = signal<UpdateState>({ kind: 'idle' })
const published = signal<Info | null>(null)
const version = signal('navegador (sem atualizador)')
export const updateState = computed(() => current.value)
/** The running application's version, as the host reports it. */
export const installedVersion = computed(() => version.value)
/** The update found by the last check (the Ajuda badge and item). */
export const publishedUpdate = computed(() => published.value)

let hostHolds = false // the host keeps a checked update for download and install
let running: Promise<void> | null = null
let lastStart = 0
let failures = 0
let timer: ReturnType<typeof setTimeout> | undefined

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e))
const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms))

function remember(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value))
  } catch {}
}
function stored(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

const settled = (s: UpdateState) => s.kind === 'idle' || s.kind === 'none' || s.kind === 'available' || s.kind === 'checking'

async function runCheck(manual: boolean): Promise<void> {
  lastStart = Date.now()
  if (manual) current.value = { kind: 'checking' }
  try {
    const raw = await updateCheck()
    const info = raw ? readInfo(raw) : null
    failures = 0
    remember(LAST_CHECK_KEY, { at: lastStart, ok: true, manual, version: info?.version ?? null })
    const s = current.peek()
    if (!info) {
      published.value = null
      if (manual || settled(s)) current.value = { kind: 'none', at: Date.now() }
    } else {
      published.value = info
      hostHolds = true
      if (manual) current.value = { kind: 'available', info, quiet: false }
      else if (settled(s)) current.value = { kind: 'available', info, quiet: snoozed(stored(DISMISSED_KEY), info.version, Date.now()) }
    }
  } catch (e) {
    failures++
    remember(LAST_CHECK_KEY, { at: lastStart, ok: false, manual, error: errorText(e) })
    if (manual) current.value = { kind: 'error', message: friendlyError(errorText(e)), info: published.peek() }
  }
  clearTimeout(timer)
  timer = setTimeout(() => void checkForUpdate(false), nextCheckDelay(failures))
}

/** A check, automatic or asked by the user. */
export async function checkForUpdate(manual: boolean): Promise<void> {
  if (!isHost()) {
    if (manual) current.value = { kind: 'error', message: NO_UPDATER, info: null }
    return
  }
  if (isBusy(current.peek())) return
  if (running) {
    await running
    if (!manual || isBusy(current.peek())) return
  }
  running = runCheck(manual).finally(() => (running = null))
  return running
}

/** "Atualizar agora": download with progress, save the open work, install. */
export async function installUpdate(): Promise<void> {
  const s = current.peek()
  if (s.kind !== 'available' || !hostHolds) return
  const info = s.info
  const progressMs = progressInterval(stored(PROGRESS_MS_KEY))
  const run: Record<string, unknown> = { version: info.version, progressMs: progressMs ?? null, clickedAt: Date.now(), events: 0 }
  let downloaded = 0
  let total: number | null = null
  current.value = { kind: 'downloading', info, downloaded, total }
  try {
    const report = await updateDownload((e) => {
      run.events = (run.events as number) + 1
      run.firstEventAt ??= Date.now()
      run.lastEventAt = Date.now()
      if (e.event === 'Started') total = e.data.contentLength ?? null
      else if (e.event === 'Progress') downloaded += e.data.chunkLength
      Object.assign(run, { downloaded, total })
      current.value = { kind: 'downloading', info, downloaded, total }
    }, progressMs)
    Object.assign(run, { reply: report, resolvedAt: Date.now() })
    remember(LAST_RUN_KEY, run)
    current.value = { kind: 'saving', info }
    let saved = false
    for (let i = 0; i < SAVE_TRIES && !saved; i++) {
      if (i) await sleep(SAVE_RETRY_MS)
      saved = await flushAll()
    }
    if (!saved) {
      run.error = 'não foi possível guardar o trabalho'
      remember(LAST_RUN_KEY, run)
      current.value = { kind: 'error', message: SAVE_BEFORE_INSTALL_FAILED, info }
      return
    }
    run.savedAt = Date.now()
    current.value = { kind: 'installing', info }
    run.installAt = Date.now()
    remember(LAST_RUN_KEY, run)
    await updateInstall()
  } catch (e) {
    run.error = errorText(e)
    remember(LAST_RUN_KEY, run)
    current.value = { kind: 'error', message: friendlyError(errorText(e)), info }
  }
}

/** "Mais tarde": the notice for this version rests 24 hours. */
export function remindLater(): void {
  const s = current.peek()
  if (s.kind !== 'available') return
  remember(DISMISSED_KEY, { version: s.info.version, until: Date.now() + SNOOZE_MS })
  current.value = { ...s, quiet: true }
}

/** Escape or the backdrop: the notice closes for now, nothing stored. */
export function hideNotice(): void {
  const s = current.peek()
  if (s.kind === 'available') current.value = { ...s, quiet: true }
}

/** Shows the published update's dialog again (the Ajuda item), when the host holds it. */
export function showUpdate(): void {
  const info = published.peek()
  if (info && hostHolds && !isBusy(current.peek())) current.value = { kind: 'available', info, quiet: false }
}

/** "Fechar" on the error dialog. */
export function closeUpdateError(): void {
  const info = published.peek()
  current.value = info && hostHolds ? { kind: 'available', info, quiet: true } : { kind: 'idle' }
}

/** Starts the schedule (inside the host only); returns the dispose. */
export function startUpdates(): () => void {
  if (!isHost()) return () => {}
  void appVersion()
    .then((v) => v && (version.value = v))
    .catch(() => {})
  timer = setTimeout(() => void checkForUpdate(false), FIRST_CHECK_MS)
  const onReturn = () => {
    if (document.visibilityState === 'visible' && !running && Date.now() - lastStart >= RECHECK_ON_RETURN_MS) void checkForUpdate(false)
  }
  window.addEventListener('focus', onReturn)
  document.addEventListener('visibilitychange', onReturn)
  return () => {
    clearTimeout(timer)
    window.removeEventListener('focus', onReturn)
    document.removeEventListener('visibilitychange', onReturn)
  }
}
