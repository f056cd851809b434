// The vector editor's controls (VectorEditPanel): stage tool, the selected node, undo and redo, the
// objects and colours of the document, the download and "Restaurar vetor original".
import { memo } from 'preact/compat'
import { useEffect, useRef, useState } from 'preact/hooks'
import { Dialog } from '../../components/Dialog'
import { openImage, notify, state } from '../../store'
import { chooseFile } from '../../components/FilePicker'
import { writeExport } from '../../export/export_writer'
import { documentObjects, type ColourCount, type VectorObject } from '../../../vector/document'
import { nodeKindIn, type NodeKind } from '../../../vector/document_engine'
import { NODE_LIMIT, stageNodes } from '../../../vector/editor_nodes'
import {
  canRedo,
  coloursOf,
  deleteNode,
  hiddenCount,
  isEdited,
  nodeObject,
  presentOf,
  previewReplace,
  redo,
  replace,
  restoreOriginal,
  select,
  selectColour,
  selectedIds,
  serialise,
  setNodeKind,
  toggleHidden,
  toggleNodes,
  undo,
} from '../../../vector/editor_state'
import { act, actOnEngine, editor, editorEngine, followOpenedSvg, parsedPath, stageTool, type StageTool } from './editor_store'
import { downloadName, downloadNotice } from './download'
import './vector_editor.css'

const ROW = 36
const COLOUR_ROW = 30
const COLOUR_ROWS_SHOWN = 10
const EXTRA_ROWS = 6

const TOOLS: readonly { id: StageTool; label: string; title: string }[] = [
  { id: 'select', label: 'Selecionar', title: 'Selecionar: clique numa forma; arraste o vazio (ou segure Espaço) para mover a vista (V)' },
  { id: 'nodes', label: 'Editar nós', title: 'Editar nós: arraste nós e alças; duplo clique no contorno adiciona um nó; Delete exclui o nó (A)' },
  { id: 'hand', label: 'Mover', title: 'Mover a vista: arraste em qualquer ponto, até sobre a arte — nada muda no vetor (H)' },
]

const KINDS: readonly { id: NodeKind; label: string; title: string }[] = [
  { id: 'corner', label: 'Canto', title: 'Cada alça se move sozinha (quina)' },
  { id: 'smooth', label: 'Suave', title: 'As alças ficam alinhadas (curva contínua), cada uma com seu comprimento' },
  { id: 'symmetric', label: 'Simétrico', title: 'As alças ficam alinhadas e com o mesmo comprimento' },
]

export function VectorEditPanel() {
  const image = state.value.image
  useEffect(() => followOpenedSvg(image), [image])
  const s = editor.value
  const [asking, setAsking] = useState(false)
  if (!s) {
    return (
      <div class="vector-panel">
        <p class="vector-note">Gere o vetor acima — ou abra um SVG — para selecionar objetos, ver os nós e trocar cores aqui mesmo.</p>
        <button onClick={() => chooseFile((f) => void openImage(f))}>Abrir SVG</button>
      </div>
    )
  }
  const doc = presentOf(s)
  const colours = coloursOf(s)
  const visible = doc.objects.count - hiddenCount(doc)
  const edits = s.history.past.length
  const tool = stageTool.value
  const download = async () => {
    const svg = serialise(editorEngine(), s)
    const base = (image?.name ?? 'vetor').replace(/\.[^.]+$/, '')
    const result = await writeExport({ bytes: new Blob([svg], { type: 'image/svg+xml' }), type: 'image/svg+xml', name: downloadName(base, isEdited(s)) })
    if (result.kind === 'saved') notify(downloadNotice(isEdited(s), visible, colours.length))
  }
  return (
    <div class="vector-panel">
      <div class="vector-section">
        <h3>Ferramenta do palco</h3>
        <div class="segmented">
          {TOOLS.map((t) => (
            <button key={t.id} title={t.title} aria-pressed={tool === t.id} onClick={() => (stageTool.value = t.id)}>
              {t.label}
            </button>
          ))}
        </div>
        {tool !== 'nodes' && (
          <button title="Mostrar os nós do objeto selecionado (N)" aria-pressed={s.showNodes} onClick={() => act(toggleNodes)}>
            {s.showNodes ? 'Ocultar nós' : 'Mostrar nós'}
          </button>
        )}
      </div>
      {tool === 'nodes' && <NodeBox />}
      <div class="vector-section vector-history">
        <button title="Desfazer (Ctrl + Z)" disabled={!isEdited(s)} onClick={() => act(undo)}>
          Desfazer
        </button>
        <button title="Refazer (Ctrl + Shift + Z)" disabled={!canRedo(s)} onClick={() => act(redo)}>
          Refazer
        </button>
        <span class="vector-counts">
          {visible} obj. · {colours.length} cores
        </span>
      </div>
      <ObjectList />
      <div class="vector-section">
        <h3 title="Trocar uma cor aqui muda todos os objetos que a usam. Para mudar um objeto só, selecione-o no palco.">Cores do documento</h3>
        <p class="vector-note">Trocar uma cor aqui muda todos os objetos que a usam. Para mudar um objeto só, selecione-o no palco.</p>
        {colours.length === 0 && <p class="vector-note">Nenhuma cor ainda.</p>}
        <ColourList colours={colours} />
      </div>
      <button class="primary" onClick={() => void download()}>
        Baixar SVG{isEdited(s) ? ' editado' : ''}
      </button>
      <button
        title={isEdited(s) ? 'Voltar ao vetor como foi gerado (ou aberto), sem vetorizar de novo' : 'Nenhuma edição para desfazer'}
        disabled={!isEdited(s)}
        onClick={() => (edits > 1 ? setAsking(true) : act(restoreOriginal))}
      >
        Restaurar vetor original
      </button>
      <p class="vector-note">
        Clique numa forma no palco para editá-la (Shift soma à seleção). Roda do mouse: zoom no cursor. Mover (ou Espaço + arrastar): mover a vista.
      </p>
      {asking && (
        <Dialog
          title="Restaurar o vetor original?"
          buttons={[
            { label: 'Continuar editando', onClick: () => setAsking(false) },
            { label: 'Restaurar', onClick: () => (setAsking(false), act(restoreOriginal)) },
          ]}
        >
          As {edits} edições deste vetor (nós, cores, objetos) saem da versão atual. A vetorização não roda de novo, e Ctrl + Z ainda traz as
          edições de volta.
        </Dialog>
      )}
    </div>
  )
}

function NodeBox() {
  const s = editor.value!
  const o = nodeObject(s)
  if (!o) return <p class="vector-node-box">Clique num objeto no palco para ver e editar os nós dele.</p>
  if (!s.node) return <p class="vector-node-box">Clique num nó para selecioná-lo e arraste para mover. Duplo clique no contorno adiciona um nó (a forma não muda).</p>
  const path = parsedPath(o.d)
  if (typeof path === 'string') return <p class="vector-node-box">Este caminho tem uma sintaxe que o editor de nós não lê: ele fica intacto.</p>
  const total = stageNodes(path, 0).total
  if (total > NODE_LIMIT) return null
  let index = s.node.node + 1
  for (let i = 0; i < s.node.subpath; i++) index += stageNodes({ subpaths: [path.subpaths[i]], arcsConverted: 0 }, 0).total
  const kind = s.nodeKind ?? nodeKindIn(editorEngine(), o.d, s.node).kind
  return (
    <div class="vector-node-box">
      <p>
        Nó {index} · subcaminho {s.node.subpath + 1} · {total} nós
      </p>
      <button title="Excluir este nó e unir os vizinhos (Delete)" onClick={() => actOnEngine(deleteNode)}>
        Excluir nó
      </button>
      <div class="segmented">
        {KINDS.map((k) => (
          <button key={k.id} title={k.title} aria-pressed={kind === k.id} onClick={() => actOnEngine((m, x) => setNodeKind(m, x, k.id))}>
            {k.label}
          </button>
        ))}
      </div>
      <p class="vector-note">Arraste as alças (bolinhas) para curvar. Suave e Simétrico transformam lados retos em curvas para dar alças ao nó.</p>
      {path.arcsConverted > 0 && (
        <p class="vector-note">Este caminho tem arcos: ao editar, eles viram curvas Bézier equivalentes (diferença menor que 0,03% do raio).</p>
      )}
    </div>
  )
}

/** The rows of a scrolled list of `count` rows of `row` pixels that are in view, plus 6 on each side:
 *  a list of tens of thousands of entries builds a few dozen elements, so the page's layout stays
 *  cheap while the stage moves. */
function useRowWindow(count: number, row: number) {
  const box = useRef<HTMLDivElement>(null)
  const [top, setTop] = useState(0)
  const [height, setHeight] = useState(360)
  useEffect(() => {
    const el = box.current
    if (el) setHeight(el.clientHeight || 360)
  }, [])
  return {
    box,
    first: Math.max(0, Math.floor(top / row) - EXTRA_ROWS),
    end: Math.min(count, Math.ceil((top + height) / row) + EXTRA_ROWS),
    onScroll: (e: Event) => setTop((e.target as HTMLDivElement).scrollTop),
  }
}

/** The document's colours, most used first; only the rows in view are built. */
const ColourList = memo(function ColourList(props: { colours: readonly ColourCount[] }) {
  const { colours } = props
  const { box, first, end, onScroll } = useRowWindow(colours.length, COLOUR_ROW)
  return (
    <div class="vector-colours" ref={box} onScroll={onScroll} style={{ height: `${Math.min(colours.length, COLOUR_ROWS_SHOWN) * COLOUR_ROW + 2}px` }}>
      <ul style={{ height: `${colours.length * COLOUR_ROW}px` }}>
        {colours.slice(first, end).map((c, i) => (
          <li key={c.colour} style={{ top: `${(first + i) * COLOUR_ROW}px`, height: `${COLOUR_ROW}px` }}>
            <input
              type="color"
              value={c.colour}
              title={`Trocar a cor ${c.colour}`}
              aria-label={`Trocar a cor ${c.colour}`}
              onInput={(e) => act((x) => previewReplace(x, c.colour, (e.target as HTMLInputElement).value))}
              onChange={(e) => act((x) => replace(x, c.colour, (e.target as HTMLInputElement).value))}
            />
            <code>{c.colour}</code>
            <span>{c.count} obj.</span>
            <button onClick={() => act((x) => selectColour(x, c.colour))}>Selecionar</button>
          </li>
        ))}
      </ul>
    </div>
  )
})

/** The objects from the top of the drawing to the bottom; only the rows in view (plus 6) are built. */
function ObjectList() {
  const s = editor.value!
  const doc = presentOf(s)
  const objects = [...documentObjects(doc)]
  const count = objects.length
  const hidden = hiddenCount(doc)
  const selected = new Set(selectedIds(s))
  const { box, first, end, onScroll } = useRowWindow(count, ROW)
  // Row r shows objects[count - 1 - r]: the top of the drawing first.
  const rowOf = (id: string) => count - 1 - objects.findIndex((o) => o.id === id)
  const last = s.selection[s.selection.length - 1]
  useEffect(() => {
    const el = box.current
    if (!el || !last) return
    const r = rowOf(last)
    if (r < 0 || r >= count) return
    if (r * ROW < el.scrollTop) el.scrollTop = r * ROW
    else if ((r + 1) * ROW > el.scrollTop + el.clientHeight) el.scrollTop = (r + 1) * ROW - el.clientHeight
  }, [last, count])
  const rows: VectorObject[] = []
  for (let r = first; r < end; r++) rows.push(objects[count - 1 - r])
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown') return
    e.preventDefault()
    const r = last ? rowOf(last) : -1
    const next = Math.min(count - 1, Math.max(0, r + (e.key === 'ArrowDown' ? 1 : -1)))
    act((x) => select(x, objects[count - 1 - next].id))
  }
  return (
    <div class="vector-section">
      <h3 title="Objetos do documento (do topo para o fundo)">
        Objetos · {count}
        {hidden > 0 && ` · ${hidden} ocultos`}
        {selected.size > 0 && ` · ${selected.size} sel.`}
      </h3>
      <div class="vector-objects" ref={box} tabIndex={0} onScroll={onScroll} onKeyDown={onKey}>
        <div style={{ height: `${count * ROW}px`, position: 'relative' }}>
          {rows.map((o, i) => {
            const r = first + i
            const position = count - r
            const swatch = o.fill !== 'none' ? o.fill : (o.stroke ?? 'transparent')
            return (
              <div
                key={o.id}
                class="vector-object-row"
                aria-selected={selected.has(o.id)}
                style={{ top: `${r * ROW}px`, height: `${ROW}px` }}
                onClick={(e) => act((x) => select(x, o.id, e.shiftKey || e.ctrlKey || e.metaKey))}
              >
                <span class="vector-swatch" style={{ background: swatch }} />
                <span class="vector-object-name">{o.name ?? `Forma ${position}`}</span>
                <button
                  onClick={(e) => {
                    e.stopPropagation()
                    act((x) => toggleHidden(x, o.id))
                  }}
                >
                  {o.hidden ? 'Mostrar' : 'Ocultar'}
                </button>
              </div>
            )
          })}
        </div>
      </div>
    </div>
  )
}
