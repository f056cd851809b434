import type { StageId } from '../document/artwork'
import { desktopConfig } from '../config'
import { error, loadSample, openImage } from '../store'
import { currentTool, selectTool } from '../workspace/shell'
import { DropArea } from './DropArea'
import { ProjectsList } from './ProjectsList'
import { chooseFile } from './FilePicker'

// "Ou comece por uma ferramenta": each selects its tool and, except the gang sheet and the
// separation, opens the file chooser.
const SHORTCUTS: readonly (readonly [string, StageId, boolean])[] = [
  ['Remover fundo', 'fundo', true],
  ['Criar Halftone', 'halftone', true],
  ['Vetorizar', 'vetorizar', true],
  ['Recortar', 'recorte', true],
  ['Criar mockup', 'camiseta', true],
  ['Editar SVG', 'vetorizar', true],
  ['Gang Sheet', 'gang', false],
  ['Separar cores', 'silk', false],
]

export function EmptyViewer() {
  const tool = currentTool.value
  const title = tool.id !== 'imagem' && tool.invitation ? tool.invitation : desktopConfig.emptyTitle
  const open = () => chooseFile((f) => void openImage(f))
  return (
    <DropArea class="empty-viewer" onFile={(f) => void openImage(f)}>
      <h1>{title}</h1>
      <p>{tool.emptyText ?? desktopConfig.emptyText}</p>
      <button class="primary" onClick={open}>
        Enviar imagem
      </button>
      <p class="caption">PNG, JPG, WebP, GIF ou SVG · até 40 MB · ou arraste o arquivo para cá</p>
      <button onClick={() => void loadSample('emblem')}>Usar imagem de exemplo</button>
      <ProjectsList />
      {error.value && (
        <p class="error-line" role="alert">
          {error.value}
        </p>
      )}
      {desktopConfig.shortcuts && (
        <div class="start-tools">
          <p class="caption">Ou comece por uma ferramenta</p>
          <div class="start-tool-buttons">
            {SHORTCUTS.map(([label, id, chooser]) => (
              <button
                key={label}
                onClick={() => {
                  selectTool(id)
                  if (chooser) open()
                }}
              >
                {label}
              </button>
            ))}
          </div>
        </div>
      )}
    </DropArea>
  )
}
