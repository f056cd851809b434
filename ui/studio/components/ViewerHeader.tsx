// The viewer header: the panel toggle and the view switch "Arte" / "Mockup" / "Comparar".
import { state } from '../store'
import { hasStageView, ownComparison } from '../viewer/stage_views'
import { chooseView, currentTool, panelOpen, setPanelOpen, viewOverride } from '../workspace/shell'
import { shownView, SWITCH_LABELS, switchChoiceOf, type SwitchChoice } from '../workspace/view_switch'

const CHOICES: readonly SwitchChoice[] = ['arte', 'mockup', 'comparar']

/** The panel toggle and the view switch "Arte" / "Mockup" / "Comparar". */
export function ViewerHeader() {
  const tool = currentTool.value
  const open = panelOpen.value
  const cropEditing = state.value.cropDraft !== null
  const shown = shownView(tool.naturalView, viewOverride.value, cropEditing)
  // a tool view with its own comparison takes "Comparar" and "Arte" (no override)
  const own = ownComparison(tool.naturalView)
  const pressed = own && shown === tool.naturalView ? (own.shown() ? 'comparar' : 'arte') : switchChoiceOf(shown)
  const choose = (c: SwitchChoice) => {
    chooseView(tool.naturalView, own && c !== 'mockup' ? 'arte' : c)
    if (own && c !== 'mockup') own.show(c === 'comparar')
  }
  return (
    <div class="viewer-header">
      <button
        class="ghost panel-toggle"
        aria-pressed={open}
        title={open ? 'Recolher o painel de controles' : 'Mostrar o painel de controles'}
        aria-label={open ? 'Recolher o painel de controles' : 'Mostrar o painel de controles'}
        onClick={() => setPanelOpen(!open)}
      >
        <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="1.6">
          <rect x="3.5" y="4.5" width="17" height="15" rx="2" />
          <path d={open ? 'M9 4.5v15 M6 10l-1.5 2L6 14' : 'M9 4.5v15 M5 10l1.5 2L5 14'} />
        </svg>
      </button>
      {!tool.hidesViewSwitch && state.value.image && (
        <div class="view-switch" role="group" aria-label="Visualização">
          {CHOICES.map((c) => (
            <button
              key={c}
              aria-pressed={pressed === c}
              disabled={cropEditing || (c === 'mockup' && !hasStageView('mockup'))}
              onClick={() => choose(c)}
            >
              {SWITCH_LABELS[c]}
            </button>
          ))}
        </div>
      )}
    </div>
  )
}
