// The viewer without an image: the invitation, sending or dropping a file, the example, the saved
// projects and the tools one can start from.
import { desktopConfig } from '../config'
import { error, loadSample, openImage } from '../store'
import { TOOLS } from '../tools/registry'
import { currentTool, selectTool } from '../workspace/shell'
import { DropArea } from './DropArea'
import { ProjectsList } from './ProjectsList'
import { chooseFile } from './FilePicker'

// "Ou comece por uma ferramenta": each selects its tool and, for the tools that work on an image,
// opens the file chooser.
const SHORTCUTS = TOOLS.flatMap((t) => (t.start ?? []).map((s) => ({ ...s, tool: t })))
  .sort((a, b) => a.order - b.order)

export function EmptyViewer() {
  const tool = currentTool.value
  const title = tool.invitation ?? desktopConfig.emptyTitle
  const open = () => chooseFile((f) => void openImage(f))
  return (
    <DropArea class="empty-viewer" onFile={(f) => void openImage(f)}>
      <h1>{title}</h1>
      <p>{tool.emptyText ?? desktopConfig.emptyText}</p>
      <button class="primary" onClick={open}>
        Enviar imagem
      </button>
      <p class="caption">PNG, JPG, WebP, GIF ou SVG · até 40{'\u00a0'}MB · ou arraste o arquivo para cá</p>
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
            {SHORTCUTS.map(({ label, tool: t }) => (
              <button
                key={label}
                onClick={() => {
                  selectTool(t.id)
                  if (t.shortcutOpensChooser) open()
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
