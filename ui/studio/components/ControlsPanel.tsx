// The controls panel: the open tool's title, "Aplicado", the source chip and hint, then the tool's
// controls; and the separator that resizes it.
import { useRef } from 'preact/hooks'
import { loadSample, openImage, state } from '../store'
import { panelsOf } from '../tools/panels'
import { isBuilt, SOON } from '../workspace/built'
import { toolSource } from '../workspace/handoff'
import type { ToolDef } from '../tools/tool'
import { commitPanelWidth, currentTool, dragPanelWidth, panelWidth, resetPanelWidth, stepPanelWidth } from '../workspace/shell'
import { PANEL_MAX, PANEL_MIN } from '../workspace/prefs'
import { chooseFile } from './FilePicker'
import { FirstVisitTip } from '../onboarding/FirstVisitTip'

/** The open tool's panel: title, "Aplicado", the source chip and the hint, then the tool's controls. */
export function ControlsPanel() {
  const s = state.value
  const tool = currentTool.value
  const done = !!tool.done?.(s)
  const built = isBuilt(tool.id)
  return (
    <>
      <aside class="panel" aria-label="Painel de controles" style={{ width: `${panelWidth.value}px` }}>
        <div class="panel-head">
          <div class="panel-title-row">
            <h2 class="panel-title">{tool.title}</h2>
            {done && <span class="badge">Aplicado</span>}
            {!built && <span class="badge soon">{SOON}</span>}
          </div>
          {s.image && built && (
            <span class="source-chip" title="A versão da arte que esta ferramenta lê (troque em Editar → Versões da imagem…)">
              Origem: {toolSource(s, tool)}
            </span>
          )}
          <p class="panel-hint">{tool.hint}</p>
        </div>
        <div class="panel-body">
          <FirstVisitTip />
          {!built ? <NotBuilt tool={tool} /> : !s.image && !tool.worksWithoutImage ? <NeedsImage tool={tool} /> : <ToolPanel tool={tool} />}
        </div>
      </aside>
      <PanelSeparator />
    </>
  )
}

/** A tool whose panel is not in this version yet: it says so and offers nothing to apply or export. */
function NotBuilt(props: { tool: ToolDef }) {
  return (
    <div class="not-built" role="note">
      <p>
        <strong>{SOON}.</strong> {props.tool.title} ainda não está nesta versão do KolmiPro Desktop. As outras ferramentas da barra já
        funcionam com a sua arte.
      </p>
    </div>
  )
}

function NeedsImage(props: { tool: ToolDef }) {
  return (
    <div class="needs-image">
      <p>{props.tool.title} precisa de uma imagem. Envie a sua arte — ou use o exemplo — e a ferramenta abre aqui mesmo.</p>
      <button class="primary" onClick={() => chooseFile((f) => void openImage(f))}>
        Enviar imagem
      </button>
      <button onClick={() => void loadSample('emblem')}>Usar imagem de exemplo</button>
    </div>
  )
}

function ToolPanel(props: { tool: ToolDef }) {
  const Panel = panelsOf(props.tool.id).Panel
  return Panel ? <Panel /> : null
}

/** Drag to resize; arrow keys ±16 px; double click returns to 312 px and forgets the stored width. */
function PanelSeparator() {
  const start = useRef<{ x: number; w: number } | null>(null)
  return (
    <div
      class="panel-separator"
      role="separator"
      aria-orientation="vertical"
      aria-label="Largura do painel de controles"
      aria-valuemin={PANEL_MIN}
      aria-valuemax={PANEL_MAX}
      aria-valuenow={panelWidth.value}
      tabIndex={0}
      onPointerDown={(e) => {
        if (e.button !== 0) return
        ;(e.currentTarget as HTMLElement).setPointerCapture(e.pointerId)
        start.current = { x: e.clientX, w: panelWidth.value }
      }}
      onPointerMove={(e) => {
        if (start.current) dragPanelWidth(start.current.w + e.clientX - start.current.x)
      }}
      onPointerUp={() => {
        if (!start.current) return
        start.current = null
        commitPanelWidth()
      }}
      onDblClick={resetPanelWidth}
      onKeyDown={(e) => {
        if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return
        e.preventDefault()
        stepPanelWidth(e.key === 'ArrowRight' ? 1 : -1)
      }}
    />
  )
}
