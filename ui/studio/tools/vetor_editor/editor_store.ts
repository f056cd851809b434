// The one owner of the vector editor's state in the page: the editor state of the current source
// (an opened SVG file, or a vector handed in by the vectoriser), the stage tool and view, and the
// engine module the node operations run on (loaded once on this thread; path data is small text).
import { signal } from '@preact/signals'
import type { EngineModule } from '../../../engine/module'
import { loadEngine } from '../../../engine/module'
import { importSvgIn, parsePathIn, type EditablePath } from '../../../vector/document_engine'
import { MESSAGE_MS, startEditor, type EditorState } from '../../../vector/editor_state'
import { isSvgFile } from '../../open_image'
import type { WorkImage } from '../../document/artwork'

export type StageTool = 'select' | 'nodes' | 'hand'
export type EditorView = 'original' | 'vector' | 'compare' | 'check'

export const editor = signal<EditorState | null>(null)
export const stageTool = signal<StageTool>('select')
export const editorView = signal<EditorView>('vector')
export const openFailure = signal<string | null>(null)

let engine: EngineModule | null = null
const engineReady = (): Promise<EngineModule> => loadEngine().then((m) => (engine = m))

/** The engine for node operations; the editor has a document only once it is loaded. */
export function editorEngine(): EngineModule {
  if (!engine) throw new Error('editorEngine: the engine is not loaded yet')
  return engine
}

let messageTimer: ReturnType<typeof setTimeout> | undefined

export function setEditor(next: EditorState | null): void {
  const before = editor.value
  editor.value = next
  if (next?.message && next.message !== before?.message) {
    clearTimeout(messageTimer)
    const shown = next.message
    messageTimer = setTimeout(() => {
      if (editor.value?.message === shown) editor.value = { ...editor.value, message: null }
    }, MESSAGE_MS)
  }
}

/** One editor operation on the present state (nothing without a document). */
export function act(op: (s: EditorState) => EditorState): void {
  const s = editor.value
  if (s) setEditor(op(s))
}

export function actOnEngine(op: (m: EngineModule, s: EditorState) => EditorState): void {
  const s = editor.value
  if (s && engine) setEditor(op(engine, s))
}

/** Opens a vector in the editor: the same source keeps its history, another starts a fresh one. */
export async function openVector(source: string, svg: string): Promise<void> {
  if (editor.value?.source === source) return
  const m = await engineReady()
  try {
    const { document } = importSvgIn(m, svg)
    setEditor(startEditor(source, document))
    openFailure.value = null
    editorView.value = 'vector'
  } catch (e) {
    openFailure.value = e instanceof Error ? e.message : String(e)
  }
}

/** The working image's file, when it is an SVG, opens in the editor (once per load). */
export function followOpenedSvg(image: WorkImage | null): void {
  const file = image?.file
  if (!image || !file || !isSvgFile(file)) return
  const source = `arquivo:${image.key}`
  if (editor.value?.source === source) return
  void file.text().then((svg) => openVector(source, svg))
}

/** The parsed form of path data, or the engine's reason it cannot be edited (kept per text: the
 *  stage, the selection bar and the node box ask for the same path at every render). */
const parsed = new Map<string, EditablePath | string>()
export function parsedPath(d: string): EditablePath | string {
  let p = parsed.get(d)
  if (p === undefined) {
    try {
      p = parsePathIn(editorEngine(), d)
    } catch (e) {
      p = e instanceof Error ? e.message : String(e)
    }
    if (parsed.size > 64) parsed.clear()
    parsed.set(d, p)
  }
  return p
}
