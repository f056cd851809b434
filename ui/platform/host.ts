// The interface's side of the desktop host. Inside the host, commands go through the script message
// handler `kolmipro` (each call answers one value or rejects with the host's error text) and update
// progress comes back on an event channel the host calls by number. In a plain browser there is no
// host: no memory figure (callers use their own reading), no updater, and saving is a normal download.
// File bytes never cross the message handler (about 17 s per MB there): a save is a blob download
// that the host intercepts and sends through its native save dialog. A file too large to hold
// whole (a print several metres long) is a save stream instead: the dialog first, then its pieces
// POSTed in order to the host's app scheme (from a worker or the page), then finished or aborted.

export type MemoryStatus = Readonly<{ total_mb: number; avail_mb: number }>
export type UpdateInfo = Readonly<{ version: string; notes: string | null; date: string | null }>
export type UpdateEvent =
  | Readonly<{ event: 'Started'; data: Readonly<{ contentLength: number | null }> }>
  | Readonly<{ event: 'Progress'; data: Readonly<{ chunkLength: number }> }>
  | Readonly<{ event: 'Finished' }>
/** Times are milliseconds since 1970 (0 when the moment never came). */
export type DownloadReport = Readonly<{
  bytes: number; chunks: number; events: number
  requestedAt: number; firstByteAt: number; receivedAt: number; verifiedAt: number
}>
export type SaveFilter = Readonly<{ name: string; extensions: readonly string[] }>
/** `path` is null where the browser does not say where it saved. */
export type SaveResult =
  | Readonly<{ kind: 'saved'; path: string | null }>
  | Readonly<{ kind: 'cancelled' }>
  | Readonly<{ kind: 'error'; reason: string }>

type HostHandler = { postMessage(message: unknown): Promise<unknown> }
type HostWindow = { webkit?: { messageHandlers?: { kolmipro?: HostHandler } } }
type EventSink = (channel: number, event: UpdateEvent) => void

/** The blob URL of a save stays valid this long after the download starts. */
const BLOB_RELEASE_MS = 4000

function handler(): HostHandler | null {
  return (globalThis as HostWindow).webkit?.messageHandlers?.kolmipro ?? null
}

export function isHost(): boolean {
  return handler() !== null
}

async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const h = handler()
  if (!h) throw new Error(`${command}: sem host`)
  try {
    return (await h.postMessage({ command, args })) as T
  } catch (e) {
    // The host's error text is the whole message: the update notice maps it by its words.
    throw new Error(typeof e === 'string' ? e : e instanceof Error ? e.message : String(e))
  }
}

/** Total and available memory in MiB from the host; null outside it or when the host cannot say. */
export async function systemMemory(): Promise<MemoryStatus | null> {
  if (!isHost()) return null
  try {
    return await invoke<MemoryStatus>('system_memory')
  } catch {
    return null
  }
}

export async function appVersion(): Promise<string | null> {
  return isHost() ? invoke<string>('app_version') : null
}

/** Null when there is no newer version. Rejects with the host's text (network words, signature…). */
export function updateCheck(): Promise<UpdateInfo | null> {
  return invoke<UpdateInfo | null>('update_check')
}

const channels = new Map<number, (event: UpdateEvent) => void>()
let nextChannel = 1

function installEventSink(): void {
  const g = globalThis as { __kolmiproHostEvent?: EventSink }
  g.__kolmiproHostEvent ??= (channel, event) => channels.get(channel)?.(event)
}

/** Downloads and verifies the checked update; `progressMs` 0 reports every chunk (host default 200). */
export async function updateDownload(onEvent: (event: UpdateEvent) => void, progressMs?: number): Promise<DownloadReport> {
  installEventSink()
  const channel = nextChannel++
  channels.set(channel, onEvent)
  try {
    return await invoke<DownloadReport>('update_download', progressMs === undefined ? { channel } : { channel, progressMs })
  } finally {
    channels.delete(channel)
  }
}

/** Starts the verified installer; the host then closes the window and the process ends. */
export function updateInstall(): Promise<null> {
  return invoke<null>('update_install')
}

/** Where the four AI models are fetched from, always ending in "/". */
export function modelBaseUrl(): string {
  return isHost() ? 'kpmodels://models/' : new URL('/models/', globalThis.location.href).href
}

/** Tells the host whether closing the window would lose work (it asks the user first). */
export function setDirty(dirty: boolean): void {
  if (isHost()) invoke('set_dirty', { dirty }).catch(() => {})
}

function startDownload(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob)
  const a = document.createElement('a')
  a.href = url
  a.download = name
  a.rel = 'noopener'
  document.body.append(a)
  a.click()
  a.remove()
  setTimeout(() => URL.revokeObjectURL(url), BLOB_RELEASE_MS)
}

const savedListeners = new Set<(path: string) => void>()

/** Calls `listener` with the path of every file saved through the host's dialog; returns the unsubscribe. */
export function onFileSaved(listener: (path: string) => void): () => void {
  savedListeners.add(listener)
  return () => savedListeners.delete(listener)
}

/** Shows the folder of a file saved in this run in the system's file manager; rejects with the host's text. */
export function openFolder(path: string): Promise<null> {
  return invoke<null>('open_folder', { path })
}

/** Saves `blob` under a name the user picks (the host's "Salvar arquivo" dialog); never throws. */
export async function saveFile(blob: Blob, defaultName: string, filter?: SaveFilter): Promise<SaveResult> {
  const name = defaultName || 'arquivo'
  if (!isHost()) {
    startDownload(blob, name)
    return { kind: 'saved', path: null }
  }
  try {
    const ticket = await invoke<number>('save_prepare', { defaultName: name, filter: filter ?? null })
    startDownload(blob, name)
    const result = await invoke<SaveResult>('save_wait', { ticket })
    if (result.kind === 'saved' && result.path) for (const l of savedListeners) l(result.path)
    return result
  } catch (e) {
    return { kind: 'error', reason: e instanceof Error ? e.message : String(e) }
  }
}

/** A save stream's destination, open in the host: its pieces are sent with `sendSavePiece`. */
export type OpenStream =
  | Readonly<{ kind: 'open'; stream: number }>
  | Readonly<{ kind: 'cancelled' }>
  | Readonly<{ kind: 'error'; reason: string }>

/** Asks where to save (the host's "Salvar arquivo" dialog) before the file is made; desktop only. */
export async function openSaveStream(defaultName: string, filter?: SaveFilter): Promise<OpenStream> {
  try {
    return await invoke<OpenStream>('save_stream_open', { defaultName: defaultName || 'arquivo', filter: filter ?? null })
  } catch (e) {
    return { kind: 'error', reason: e instanceof Error ? e.message : String(e) }
  }
}

/** Appends `bytes` (the file's bytes from `offset` on) to the stream's file; rejects with the
 *  host's reason (the host has then deleted what was written). Works in a worker too. */
export async function sendSavePiece(stream: number, offset: number, bytes: Uint8Array): Promise<void> {
  const url = new URL(`/.save/${stream}/${offset}`, globalThis.location.href)
  let answer: Response
  try {
    answer = await fetch(url, { method: 'POST', body: bytes as Uint8Array<ArrayBuffer>, cache: 'no-store' })
  } catch (e) {
    throw new Error(`a gravação foi interrompida (${e instanceof Error ? e.message : String(e)})`)
  }
  if (!answer.ok) throw new Error(await answer.text())
}

/** Moves the stream's file, `size` bytes long, to the chosen name. */
export async function finishSaveStream(stream: number, size: number): Promise<SaveResult> {
  try {
    const result = await invoke<SaveResult>('save_stream_finish', { stream, size })
    if (result.kind === 'saved' && result.path) for (const l of savedListeners) l(result.path)
    return result
  } catch (e) {
    return { kind: 'error', reason: e instanceof Error ? e.message : String(e) }
  }
}

/** Deletes what the stream wrote; the chosen name is left as it was. */
export async function abortSaveStream(stream: number): Promise<void> {
  await invoke('save_stream_abort', { stream }).catch(() => {})
}
