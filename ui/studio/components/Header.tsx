// The header: the menu bar, full screen and "Exportar".
import { state } from '../store'
import { canExport, currentTool, exportSoonReason, isFullScreen, requestExport, toggleFullScreen } from '../workspace/shell'
import { MenuBar } from './MenuBar'
import { SessionBadge } from '../session/SessionBadge'

/** The menu bar, full screen and "Exportar". The desktop header does not repeat the product name. */
export function Header() {
  const s = state.value
  const hasImage = !!s.image
  const ownExports = !!currentTool.value.ownsArea
  const soon = exportSoonReason.value
  const exportTip = soon ?? (hasImage || ownExports ? 'Exportar o arquivo (PNG, SVG…)' : 'Envie uma imagem para baixar.')
  return (
    <header class="studio-header">
      <MenuBar />
      <div class="header-spacer" />
      <SessionBadge />
      <button class="ghost" title={isFullScreen.value ? 'Sair da tela cheia (Esc)' : 'Expandir o editor para a tela cheia'} onClick={() => void toggleFullScreen()}>
        Tela cheia
      </button>
      <button class="primary export-button" title={exportTip} disabled={soon !== null || (!hasImage && !ownExports) || !canExport.value} onClick={requestExport}>
        Exportar
      </button>
    </header>
  )
}
