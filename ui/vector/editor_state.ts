// The vector editor's state, one per source (the vectoriser's result or an opened SVG): the freshly
// imported document, the undo history, the selection, the shown nodes and the selected node, an
// unapplied colour preview and the last message. Plain records and pure functions; operations that
// need the engine take it as their first argument.
import type { EngineModule } from '../engine/module'
import {
  deleteObjects,
  documentColours,
  documentObjects,
  fillObjects,
  replaceColour,
  setHidden,
  setPath,
  type ColourCount,
  type VectorDocument,
  type VectorObject,
} from './document'
import { deleteNodeIn, setNodeKindIn, writeSvgIn, type NodeKind, type NodeRef } from './document_engine'
import { pushHistory, redoHistory, startHistory, undoHistory, type History } from './history'

export const MESSAGE_MS = 2800
export const CREDIT = 'Criado no KolmiPro'

export type EditorMessage = Readonly<{ text: string; seq: number }>

export type EditorState = Readonly<{
  /** Which result or file the document came from: a different source starts a fresh editor. */
  source: string
  original: VectorDocument
  history: History<VectorDocument>
  selection: readonly string[]
  /** An unapplied fill or colour replacement, drawn instead of the present document. */
  preview: VectorDocument | null
  showNodes: boolean
  node: NodeRef | null
  /** The kind the user chose for the selected node (else the detected one is used). */
  nodeKind: NodeKind | null
  message: EditorMessage | null
}>

export function startEditor(source: string, doc: VectorDocument): EditorState {
  return { source, original: doc, history: startHistory(doc), selection: [], preview: null, showNodes: false, node: null, nodeKind: null, message: null }
}

/** The state showing a message (a new one each time, even with the same text). */
export const withMessage = (s: EditorState, text: string): EditorState => ({ ...s, message: { text, seq: (s.message?.seq ?? 0) + 1 } })
const say = withMessage

const byId = new WeakMap<VectorDocument, Map<string, VectorObject>>()

/** The object of that id in a document (looked up through one index per document). */
export function objectById(doc: VectorDocument, id: string): VectorObject | undefined {
  let index = byId.get(doc)
  if (!index) {
    index = new Map([...documentObjects(doc)].map((o) => [o.id, o]))
    byId.set(doc, index)
  }
  return index.get(id)
}

export const presentOf = (s: EditorState): VectorDocument => s.history.present
export const shownOf = (s: EditorState): VectorDocument => s.preview ?? s.history.present
export const isEdited = (s: EditorState): boolean => s.history.past.length > 0
export const canRedo = (s: EditorState): boolean => s.history.future.length > 0

/** The selection restricted to visible objects that still exist. */
export function selectedIds(s: EditorState): string[] {
  return s.selection.filter((id) => {
    const o = objectById(s.history.present, id)
    return o !== undefined && !o.hidden
  })
}

export function hiddenCount(doc: VectorDocument): number {
  let n = 0
  for (const o of documentObjects(doc)) if (o.hidden) n++
  return n
}

export const coloursOf = (s: EditorState): readonly ColourCount[] => documentColours(s.history.present)

/** Every change: one history step, previews cleared. */
function change(s: EditorState, next: VectorDocument): EditorState {
  return { ...s, history: pushHistory(s.history, next), preview: null }
}

const withSelection = (s: EditorState, selection: readonly string[]): EditorState => {
  const single = selection.length === 1 && s.selection.length === 1 && selection[0] === s.selection[0]
  return { ...s, selection, ...(single ? {} : { node: null, nodeKind: null, showNodes: s.showNodes && selection.length === 1 }) }
}

export function select(s: EditorState, id: string | null, additive = false): EditorState {
  if (id === null) return additive ? s : withSelection(s, [])
  if (!additive) return withSelection(s, [id])
  return withSelection(s, s.selection.includes(id) ? s.selection.filter((x) => x !== id) : [...s.selection, id])
}

export function selectAll(s: EditorState): EditorState {
  return withSelection(s, [...documentObjects(s.history.present)].filter((o) => !o.hidden).map((o) => o.id))
}

export function selectColour(s: EditorState, colour: string): EditorState {
  return withSelection(s, [...documentObjects(s.history.present)].filter((o) => !o.hidden && o.fill === colour).map((o) => o.id))
}

export const clearSelection = (s: EditorState): EditorState => withSelection(s, [])

export function previewFill(s: EditorState, colour: string): EditorState {
  return { ...s, preview: fillObjects(s.history.present, selectedIds(s), colour) }
}

export function fill(s: EditorState, colour: string): EditorState {
  return change(s, fillObjects(s.history.present, selectedIds(s), colour))
}

export function previewReplace(s: EditorState, from: string, to: string): EditorState {
  return { ...s, preview: replaceColour(s.history.present, from, to) }
}

export function replace(s: EditorState, from: string, to: string): EditorState {
  const next = replaceColour(s.history.present, from, to)
  return next === s.history.present ? { ...s, preview: null } : say(change(s, next), 'Cor trocada em todo o vetor')
}

const counted = (n: number, one: string, many: string) => (n === 1 ? one : many.replace('{n}', String(n)))

export function hide(s: EditorState): EditorState {
  const ids = selectedIds(s)
  if (ids.length === 0) return s
  const next = change(s, setHidden(s.history.present, ids, true))
  return say(withSelection(next, []), counted(ids.length, 'Objeto oculto — mostre de novo na lista', '{n} objetos ocultos — mostre de novo na lista'))
}

export function toggleHidden(s: EditorState, id: string): EditorState {
  const o = objectById(s.history.present, id)
  return o ? change(s, setHidden(s.history.present, [id], !o.hidden)) : s
}

export function remove(s: EditorState): EditorState {
  const ids = selectedIds(s)
  if (ids.length === 0) return s
  const next = change(s, deleteObjects(s.history.present, ids))
  return say(withSelection(next, []), counted(ids.length, 'Objeto excluído — Ctrl + Z desfaz', '{n} objetos excluídos — Ctrl + Z desfaz'))
}

export function commitPath(s: EditorState, id: string, d: string, message?: string): EditorState {
  const next = change(s, setPath(s.history.present, id, d))
  return message ? say(next, message) : next
}

export function selectNode(s: EditorState, node: NodeRef | null): EditorState {
  return { ...s, node, nodeKind: null }
}

/** The one selected object whose nodes are edited, if exactly one visible object is selected. */
export function nodeObject(s: EditorState): VectorObject | null {
  const ids = selectedIds(s)
  return ids.length === 1 ? (objectById(s.history.present, ids[0]) ?? null) : null
}

export function setNodeKind(m: EngineModule, s: EditorState, kind: NodeKind): EditorState {
  const o = nodeObject(s)
  if (!o || !s.node) return s
  const chosen = { ...s, nodeKind: kind }
  return kind === 'corner' ? chosen : commitPath(chosen, o.id, setNodeKindIn(m, o.d, s.node, kind))
}

/** Deletes the selected node; the engine's refusal becomes the message. */
export function deleteNode(m: EngineModule, s: EditorState): EditorState {
  const o = nodeObject(s)
  if (!o || !s.node) return s
  let result: { d: string; selection: NodeRef }
  try {
    result = deleteNodeIn(m, o.d, s.node)
  } catch (e) {
    return say(s, e instanceof Error ? e.message : String(e))
  }
  return selectNode(commitPath(s, o.id, result.d, 'Nó excluído — Ctrl + Z desfaz'), result.selection)
}

export function restoreOriginal(s: EditorState): EditorState {
  const next = s.history.present === s.original ? s : change(s, s.original)
  return say({ ...withSelection(next, []), node: null }, 'Vetor original restaurado — Ctrl + Z traz as edições de volta')
}

export function toggleNodes(s: EditorState): EditorState {
  if (s.showNodes) return { ...s, showNodes: false, node: null, nodeKind: null }
  if (selectedIds(s).length !== 1) return say(s, 'Selecione um objeto (um só) para ver os nós')
  return { ...s, showNodes: true }
}

export const undo = (s: EditorState): EditorState => ({ ...s, history: undoHistory(s.history), preview: null })
export const redo = (s: EditorState): EditorState => ({ ...s, history: redoHistory(s.history), preview: null })

export const serialise = (m: EngineModule, s: EditorState, credit = CREDIT): string => writeSvgIn(m, s.history.present, { credit })
