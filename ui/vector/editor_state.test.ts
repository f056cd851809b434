// The editor state over the wasm engine: selection, colour previews, hiding, deleting, node edits,
// restoring the original, undo and redo, with the messages the user sees.
import { describe, expect, it } from 'vitest'
import { loadEngine } from '../engine/module'
import { documentFromJson, documentObjects, type VectorObject } from './document'
import {
  clearSelection,
  coloursOf,
  commitPath,
  deleteNode,
  fill,
  hiddenCount,
  hide,
  isEdited,
  objectById,
  presentOf,
  previewFill,
  previewReplace,
  redo,
  remove,
  replace,
  restoreOriginal,
  select,
  selectAll,
  selectColour,
  selectedIds,
  selectNode,
  serialise,
  setNodeKind,
  shownOf,
  startEditor,
  toggleHidden,
  toggleNodes,
  undo,
  type EditorState,
} from './editor_state'

const fsModule: string = 'node:fs'
const { readFileSync } = (await import(fsModule)) as { readFileSync(path: URL): Uint8Array }
const engine = await loadEngine({ wasmBinary: readFileSync(new URL('../../build/wasm/engine/engine.wasm', import.meta.url)) })

const square = 'M0 0L10 0L10 10L0 10Z'
const obj = (n: number, fill: string, extra: Partial<VectorObject> = {}): VectorObject => ({ id: `o${n}`, d: square, fill, ...extra })
const start = () =>
  startEditor(
    'teste',
    documentFromJson({
      width: '10', height: '10', viewBox: [0, 0, 10, 10],
      objects: [obj(1, '#ff0000'), obj(2, '#ff0000'), obj(3, '#0000ff'), obj(4, '#0000ff', { hidden: true })],
    }),
  )
const fills = (s: EditorState) => [...documentObjects(shownOf(s))].map((o) => o.fill)

describe('vector editor state', () => {
  it.each([
    ['select one', (s: EditorState) => select(s, 'o1'), ['o1']],
    ['add one', (s: EditorState) => select(select(s, 'o1'), 'o3', true), ['o1', 'o3']],
    ['toggle one off', (s: EditorState) => select(select(select(s, 'o1'), 'o3', true), 'o1', true), ['o3']],
    ['click on empty space', (s: EditorState) => select(select(s, 'o1'), null), []],
    ['select all visible', selectAll, ['o1', 'o2', 'o3']],
    ['select a colour (visible only)', (s: EditorState) => selectColour(s, '#0000ff'), ['o3']],
    ['clear', (s: EditorState) => clearSelection(selectAll(s)), []],
    ['a hidden object is not selected', (s: EditorState) => select(s, 'o4'), []],
  ])('%s', (_, op, ids) => expect(selectedIds(op(start()))).toEqual(ids))

  it('previews, then applies, a fill and a replacement; any change, undo or redo clears the preview', () => {
    let s = select(start(), 'o1')
    s = previewFill(s, '#00ff00')
    expect(fills(s)).toEqual(['#00ff00', '#ff0000', '#0000ff', '#0000ff'])
    expect(isEdited(s)).toBe(false)
    s = fill(s, '#00ff00')
    expect(s.preview).toBeNull()
    expect(isEdited(s)).toBe(true)
    s = previewReplace(s, '#0000ff', '#ffffff')
    expect(fills(s)).toEqual(['#00ff00', '#ff0000', '#ffffff', '#ffffff'])
    expect(fills(undo(s))).toEqual(['#ff0000', '#ff0000', '#0000ff', '#0000ff'])
    s = replace(s, '#0000ff', '#ffffff')
    expect(s.message?.text).toBe('Cor trocada em todo o vetor')
    expect(coloursOf(s)).toEqual([{ colour: '#ffffff', count: 2 }, { colour: '#00ff00', count: 1 }, { colour: '#ff0000', count: 1 }])
    s = undo(undo(s))
    expect(fills(s)).toEqual(['#ff0000', '#ff0000', '#0000ff', '#0000ff'])
    expect(fills(redo(s))).toEqual(['#00ff00', '#ff0000', '#0000ff', '#0000ff'])
  })

  it('hides and deletes the selection with counted messages', () => {
    let s = hide(select(start(), 'o1'))
    expect([s.message?.text, hiddenCount(presentOf(s)), s.selection]).toEqual(['Objeto oculto — mostre de novo na lista', 2, []])
    s = hide(selectAll(s))
    expect(s.message?.text).toBe('2 objetos ocultos — mostre de novo na lista')
    s = toggleHidden(s, 'o1')
    expect(objectById(presentOf(s), 'o1')?.hidden).toBeUndefined()
    s = remove(select(s, 'o1'))
    expect(s.message?.text).toBe('Objeto excluído — Ctrl + Z desfaz')
    s = remove(select(toggleHidden(toggleHidden(s, 'o2'), 'o3'), 'o2'))
    expect(remove(selectAll(undo(s))).message?.text).toBe('2 objetos excluídos — Ctrl + Z desfaz')
    expect(presentOf(s).objects.count).toBe(2)
  })

  it('shows nodes only for one object and edits the selected node through the engine', () => {
    expect(toggleNodes(selectAll(start())).message?.text).toBe('Selecione um objeto (um só) para ver os nós')
    expect(toggleNodes(selectAll(start())).showNodes).toBe(false)
    let s = selectNode(toggleNodes(select(start(), 'o1')), { subpath: 0, node: 2 })
    expect(s.showNodes).toBe(true)
    s = deleteNode(engine, s)
    expect([s.message?.text, objectById(presentOf(s), 'o1')?.d, s.node]).toEqual(['Nó excluído — Ctrl + Z desfaz', 'M0 0L10 0L0 10Z', { subpath: 0, node: 1 }])
    s = deleteNode(engine, s)
    expect(s.message?.text).toBe('Um contorno fechado precisa de pelo menos 3 nós. Para tirar a forma, use Excluir objeto.')
    s = setNodeKind(engine, s, 'smooth')
    expect(objectById(presentOf(s), 'o1')?.d).toMatch(/C/)
    expect(s.nodeKind).toBe('smooth')
    expect(objectById(presentOf(undo(undo(s))), 'o1')?.d).toBe(square)
  })

  it('restores the original as one more step, and writes the present document', () => {
    let s = commitPath(select(start(), 'o2'), 'o2', 'M0 0L5 5L0 5Z', 'pronto')
    expect(s.message?.text).toBe('pronto')
    s = restoreOriginal(fill(s, '#123456'))
    expect(s.message?.text).toBe('Vetor original restaurado — Ctrl + Z traz as edições de volta')
    expect(presentOf(s)).toBe(s.original)
    expect(s.history.past).toHaveLength(3)
    expect(objectById(presentOf(undo(s)), 'o2')).toMatchObject({ d: 'M0 0L5 5L0 5Z', fill: '#123456' })
    const svg = serialise(engine, s)
    expect(svg).toContain('<!-- Criado no KolmiPro -->')
    expect(svg.match(/<path /g)).toHaveLength(3)
  })
})
