// The one path by which every file leaves the studio: a complete file in memory, handed to the
// host's save dialog (or, in a plain browser, a normal download). Nothing is written on cancel.
import { saveFile, type SaveResult } from '../../platform/host'
import { filterFor } from './save_filters'

export type ExportFile = Readonly<{ bytes: Blob | Uint8Array; type: string; name: string }>

export async function writeExport(file: ExportFile): Promise<SaveResult> {
  const name = file.name.trim() || 'arquivo'
  const blob = file.bytes instanceof Blob ? file.bytes : new Blob([file.bytes as Uint8Array<ArrayBuffer>], { type: file.type })
  let result: SaveResult
  try {
    result = await saveFile(blob, name, filterFor(name))
  } catch (e) {
    result = { kind: 'error', reason: e instanceof Error ? e.message : String(e) }
  }
  if (result.kind === 'error') window.alert(`Não foi possível salvar “${name}”: ${result.reason}`)
  return result
}
