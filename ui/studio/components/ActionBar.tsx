// The action bar: the open tool's notice or status, its apply and discard buttons (or its own
// buttons) and "Usar resultado em…".
import { currentNotice, state, toolPending } from '../store'
import { panelsOf } from '../tools/panels'
import { isBuilt } from '../workspace/built'
import { useResultEntries } from '../workspace/handoff'
import { actionStatus, applyOpenTool, currentTool, discardOpenTool } from '../workspace/shell'
import { Stats } from './Stats'
import { UseResultMenu } from './UseResultMenu'

const PENDING_TEXT = 'Há ajustes não aplicados nesta ferramenta.'

/** The open tool's notice, its apply and discard buttons and "Usar resultado em…". */
export function ActionBar() {
  const s = state.value
  const tool = currentTool.value
  const edits = tool.edits
  const pending = toolPending.value
  const notice = currentNotice.value
  if (!s.image) {
    return (
      <div class="action-bar">
        <span class="action-status" role="status">
          {notice || 'Envie uma imagem para começar.'}
        </span>
      </div>
    )
  }
  const preview = !!edits?.applicableWithoutPending?.(s)
  const own = tool.ownActions
  const status = notice || actionStatus.value || (own ? own.status(s) : edits && (pending || preview) ? (edits.pendingText?.(s) ?? PENDING_TEXT) : '')
  const canApply = !!edits && (pending || preview)
  const applyTip = !edits ? '' : canApply ? edits.applyTip(s) : edits.applied(s) ? 'Já aplicado: mude os ajustes para aplicar de novo' : 'Nada a aplicar ainda'
  const entries = useResultEntries(tool).filter((e) => isBuilt(e.id))
  const OwnButtons = panelsOf(tool.id).Buttons
  return (
    <div class="action-bar">
      <span class="action-status" role="status" title={status}>
        {status}
      </span>
      <Stats class="stats-wide" measures />
      <div class="action-buttons">
        {entries.length > 0 && (!own || own.handOff(s)) && <UseResultMenu entries={entries} />}
        {own && OwnButtons && <OwnButtons />}
        {edits && !own && pending && (
          <button title="Volta ao que estava aplicado ao trabalho" onClick={discardOpenTool}>
            Descartar
          </button>
        )}
        {edits && !own && (
          <button class="primary" title={applyTip} disabled={!canApply} onClick={applyOpenTool}>
            {edits.applyLabel(s)}
          </button>
        )}
      </div>
    </div>
  )
}
