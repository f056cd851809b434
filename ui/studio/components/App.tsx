// The studio's frame: header, rail, the open tool's panel, the viewer with its bars, and the
// export panel and dialogs above them.
import { useEffect } from 'preact/hooks'
import { setDirty } from '../../platform/host'
import { dirty, isLoading, state } from '../store'
import { panelsOf } from '../tools/panels'
import { TOOLS } from '../tools/registry'
import { currentTool, mountedTools, panelOpen, versionPanelOpen, watchFullScreen } from '../workspace/shell'
import { ActionBar } from './ActionBar'
import { ControlsPanel } from './ControlsPanel'
import { Dialogs } from './Dialogs'
import { Header } from './Header'
import { SessionNote } from '../session/SessionBadge'
import { UpdateDialogs } from '../update/UpdateDialogs'
import { openFromChooser } from './MenuBar'
import { watchGlobalKeys } from '../workspace/global_keys'
import { watchThumbnails } from '../workspace/thumbnails'
import { watchSavedFiles } from '../workspace/saved_file'
import { setBuiltTest } from '../workspace/built'
import { watchCropEditor } from '../crop/crop_actions'
import { watchCurrentImage } from '../crop/current_image'
import { KolmiCheckHost } from '../../check/CheckDialog'
import { ExportPanel } from '../export/ExportPanel'
import { Stage } from './Stage'
import { StatusBar } from './StatusBar'
import { StatusStrip } from './StatusStrip'
import { TabStrip } from './TabStrip'
import { ToolRail } from './ToolRail'
import { VersionPanel } from './VersionPanel'
import { ViewerHeader } from './ViewerHeader'
import { SavedFileNote } from './SavedFileNote'
import { Tour } from '../onboarding/Tour'
import { watchOnboarding } from '../onboarding/tour'

setBuiltTest((id) => {
  const p = panelsOf(id)
  return !!(p.Panel || p.Workspace)
})

export function App() {
  useEffect(() => dirtyGuard(), [])
  useEffect(() => watchFullScreen(), [])
  useEffect(() => watchThumbnails(), [])
  useEffect(() => watchSavedFiles(), [])
  useEffect(() => watchGlobalKeys(openFromChooser), [])
  useEffect(() => watchCropEditor(), [])
  useEffect(() => watchCurrentImage(), [])
  useEffect(() => watchOnboarding(), [])
  const tool = currentTool.value
  // A tool that occupies the area shows its own workspace in place of the panel and the stage, once built.
  const ownsArea = !!panelsOf(tool.id).Workspace
  return (
    <div class="studio" data-tool={state.value.stage} aria-busy={isLoading.value ? 'true' : 'false'}>
      <Header />
      <SessionNote />
      {versionPanelOpen.value && <VersionPanel />}
      <div class="studio-body">
        <ToolRail />
        {panelOpen.value && !ownsArea && <ControlsPanel />}
        <main class="viewer">
          <TabStrip />
          {!ownsArea && <ViewerHeader />}
          {!ownsArea && <Stage />}
          <MountedWorkspaces />
          <StatusStrip />
          <ActionBar />
          <StatusBar />
        </main>
      </div>
      <ExportPanel />
      <SavedFileNote />
      <Dialogs />
      <UpdateDialogs />
      <KolmiCheckHost />
      <Tour />
    </div>
  )
}

/** Tools with their own area stay mounted (hidden) once opened, keeping their state. */
function MountedWorkspaces() {
  const open = currentTool.value.id
  return (
    <>
      {TOOLS.filter((t) => mountedTools.value.has(t.id)).map((t) => {
        const W = panelsOf(t.id).Workspace
        if (!W) return null
        return (
          <div key={t.id} class="tool-workspace" hidden={t.id !== open}>
            <W />
          </div>
        )
      })}
    </>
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
