// The stage's selection bar: the fill of the selected objects (picker with a live preview and a
// hexadecimal field), nodes, hide, delete, what is selected and "Limpar seleção".
import { useEffect, useState } from 'preact/hooks'
import { parseColourInput } from '../../../vector/document'
import { NODE_LIMIT, stageNodes } from '../../../vector/editor_nodes'
import { clearSelection, fill, hide, nodeObject, objectById, presentOf, previewFill, remove, selectedIds, toggleNodes } from '../../../vector/editor_state'
import { act, editor, parsedPath } from './editor_store'

export function SelectionBar() {
  const s = editor.value!
  const ids = selectedIds(s)
  const fills = new Set(ids.map((id) => objectById(presentOf(s), id)?.fill))
  const common = fills.size === 1 ? [...fills][0]! : null
  const [text, setText] = useState(common ?? '')
  useEffect(() => setText(common && common !== 'none' ? common : ''), [common])
  const one = nodeObject(s)
  let info = ids.length === 1 ? '1 objeto' : `${ids.length} objetos`
  let tooMany = false
  if (one && s.showNodes) {
    const path = parsedPath(one.d)
    // an unparsed path keeps the object count
    if (typeof path === 'object') {
      const { total } = stageNodes(path, 0)
      tooMany = total > NODE_LIMIT
      info = tooMany ? `${NODE_LIMIT} de ${total} nós` : `${total} nós`
    }
  }
  const commitText = () => {
    const colour = parseColourInput(text)
    if (colour) act((x) => fill(x, colour))
    else setText(common && common !== 'none' ? common : '')
  }
  return (
    <div class="vector-selection-bar" onPointerDown={(e) => e.stopPropagation()}>
      <label class="vector-fill" title="Cor de preenchimento">
        <span>{common === null ? 'várias' : common === 'none' ? 'sem cor' : 'Cor'}</span>
        <input
          type="color"
          aria-label="Cor de preenchimento"
          value={common && common !== 'none' ? common : '#000000'}
          onInput={(e) => act((x) => previewFill(x, (e.target as HTMLInputElement).value))}
          onChange={(e) => act((x) => fill(x, (e.target as HTMLInputElement).value))}
        />
        <input
          class="vector-hex"
          aria-label="Cor em hexadecimal"
          maxLength={7}
          value={text}
          onInput={(e) => setText((e.target as HTMLInputElement).value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') commitText()
            if (e.key === 'Escape') setText(common && common !== 'none' ? common : '')
          }}
          onBlur={commitText}
        />
      </label>
      <button disabled={!one} title={one ? 'Mostrar os nós do objeto selecionado (N)' : 'Selecione um objeto só para ver os nós'} onClick={() => act(toggleNodes)}>
        {s.showNodes ? 'Ocultar nós' : 'Mostrar nós'}
      </button>
      <button title="Ocultar (o objeto continua na lista)" onClick={() => act(hide)}>
        Ocultar
      </button>
      <button title="Excluir (Delete)" onClick={() => act(remove)}>
        Excluir
      </button>
      <span class="vector-info">
        {info}
        {tooMany && <span title="Nós demais: mostrando parte"> ⚠</span>}
      </span>
      <button title="Limpar seleção (Esc)" aria-label="Limpar seleção (Esc)" onClick={() => act(clearSelection)}>
        ×
      </button>
    </div>
  )
}
