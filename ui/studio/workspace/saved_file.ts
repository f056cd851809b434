// The note after a file is saved through the desktop's dialog: which file, in which folder, with
// "Abrir pasta". One note at a time; a later save replaces it, and it leaves by itself after a while.
import { signal } from '@preact/signals'
import { onFileSaved, openFolder } from '../../platform/host'

export type SavedFile = Readonly<{ path: string; name: string; folder: string }>

const NOTE_MS = 20_000

export const savedFile = signal<SavedFile | null>(null)
export const folderError = signal('')
let timer: ReturnType<typeof setTimeout> | undefined

/** Splits a saved path into the file's name and its folder ("/" for a file at the root). */
export function splitSavedPath(path: string): SavedFile {
  const cut = path.lastIndexOf('/')
  return { path, name: path.slice(cut + 1), folder: cut > 0 ? path.slice(0, cut) : '/' }
}

export function dismissSavedFile(): void {
  clearTimeout(timer)
  savedFile.value = null
  folderError.value = ''
}

/** Listens to the host's saves for the life of the studio; returns the unsubscribe. */
export function watchSavedFiles(): () => void {
  const stop = onFileSaved((path) => {
    clearTimeout(timer)
    folderError.value = ''
    savedFile.value = splitSavedPath(path)
    timer = setTimeout(dismissSavedFile, NOTE_MS)
  })
  return () => {
    stop()
    dismissSavedFile()
  }
}

export async function showSavedFolder(): Promise<void> {
  const s = savedFile.peek()
  if (!s) return
  try {
    await openFolder(s.path)
  } catch (e) {
    folderError.value = e instanceof Error ? e.message : String(e)
  }
}
