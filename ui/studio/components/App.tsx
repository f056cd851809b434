import { useEffect } from 'preact/hooks'
import { setDirty } from '../../platform/host'
import { dirty, state } from '../store'
import { EmptyViewer } from './EmptyViewer'
import { ImagePanel } from './ImagePanel'
import { ImageStage } from './ImageStage'
import { StatusBar } from './StatusBar'
import { TabStrip } from './TabStrip'
import { VersionList } from './VersionList'

export function App() {
  const s = state.value
  useEffect(() => dirtyGuard(), [])
  return (
    <div class="studio">
      <header class="studio-header" />
      <div class="studio-body">
        <aside class="panel" aria-label="Painel de controles">
          <h2 class="panel-title">Imagem</h2>
          <p class="panel-hint">Envie a arte ou troque a imagem.</p>
          <ImagePanel />
          {s.image && <VersionList />}
        </aside>
        <main class="viewer">
          <TabStrip />
          <div class="stage">{s.image ? <ImageStage /> : <EmptyViewer />}</div>
          <StatusBar />
        </main>
      </div>
    </div>
  )
}

/** While any tab is dirty, leaving the page (or closing the window) asks first. */
function dirtyGuard(): () => void {
  const onBeforeUnload = (e: BeforeUnloadEvent) => {
    if (!dirty.peek()) return // read without subscribing: this runs outside rendering
    e.preventDefault()
    e.returnValue = ''
  }
  window.addEventListener('beforeunload', onBeforeUnload)
  const stop = dirty.subscribe((d) => setDirty(d))
  return () => {
    window.removeEventListener('beforeunload', onBeforeUnload)
    stop()
  }
}
