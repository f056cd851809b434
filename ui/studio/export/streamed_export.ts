// The desktop window's print files, written while they are made: the save dialog first, then the
// engine's bands streamed into the chosen file (a few MB at a time, with progress and "Cancelar"),
// then the file moved under its name. A failure or a cancel leaves nothing under the chosen name
// and says so. The plain browser keeps its complete-file download (export_writer).
import { abortSaveStream, finishSaveStream, openSaveStream } from '../../platform/host'
import type { PrintProgress } from '../../engine/print_stream'
import { endStreamProgress, startStreamProgress, streamProgressed } from './export_progress'
import { filterFor } from './save_filters'

export type StreamWork<T> = (hostStream: number, progress: PrintProgress, cancelled: () => boolean) => Promise<T>

export type StreamOutcome<T> =
  | Readonly<{ kind: 'saved'; made: T }>
  | Readonly<{ kind: 'not-saved' }>
  | Readonly<{ kind: 'failed'; message: string }>

export const STREAM_CANCELLED = 'Exportação cancelada: nenhum arquivo foi gravado.'

/** Asks where to save `name`, then runs `work` into that file; `stop` ends work in progress. `bytesOf`
 *  gives the size `work` wrote, which the host checks before moving the file under its name. */
export async function streamedExport<T>(name: string, work: StreamWork<T>, bytesOf: (made: T) => number, stop: () => void): Promise<StreamOutcome<T>> {
  const opened = await openSaveStream(name, filterFor(name))
  if (opened.kind === 'cancelled') return { kind: 'not-saved' }
  if (opened.kind === 'error') return { kind: 'failed', message: `Não foi possível salvar “${name}”: ${opened.reason}` }
  let cancelled = false
  startStreamProgress(() => {
    cancelled = true
    stop()
  })
  try {
    const made = await work(opened.stream, (done, rows) => streamProgressed(done / rows), () => cancelled)
    const saved = await finishSaveStream(opened.stream, bytesOf(made))
    if (saved.kind === 'saved') return { kind: 'saved', made }
    return { kind: 'failed', message: `Não foi possível salvar “${name}”: ${saved.kind === 'error' ? saved.reason : 'cancelado'} (nenhum arquivo foi gravado).` }
  } catch (e) {
    await abortSaveStream(opened.stream)
    if (cancelled) return { kind: 'failed', message: STREAM_CANCELLED }
    return { kind: 'failed', message: `Não foi possível salvar “${name}”: ${e instanceof Error ? e.message : String(e)} (nenhum arquivo foi gravado).` }
  } finally {
    endStreamProgress()
  }
}
