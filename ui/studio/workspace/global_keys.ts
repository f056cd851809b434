// The studio's global keyboard shortcuts (open, close and cycle tabs, the open tool's undo and redo,
// the shortcuts list).
import { saveProject } from '../projects/projects'
import { state, switchTab } from '../store'
import { currentTool, requestCloseTab, showShortcuts } from './shell'
import { ignoresGlobalKeys } from './shortcuts'

export function watchGlobalKeys(openChooser: () => void): () => void {
  const onKey = (e: KeyboardEvent) => {
    if (e.defaultPrevented || ignoresGlobalKeys(e.target)) return
    const mod = e.ctrlKey || e.metaKey
    const s = state.peek() // an event handler: no subscription
    const key = e.key.toLowerCase()
    if (mod && !e.shiftKey && !e.altKey && (key === 'o' || key === 'n')) {
      e.preventDefault()
      openChooser()
    } else if (mod && !e.shiftKey && !e.altKey && key === 's') {
      e.preventDefault() // never the browser's "save page"
      if (s.image) void saveProject()
    } else if (mod && key === 'w' && s.activeTab !== null) {
      e.preventDefault()
      requestCloseTab(s.activeTab)
    } else if (mod && e.key === 'Tab' && s.tabs.length > 1) {
      e.preventDefault()
      const i = s.tabs.findIndex((t) => t.id === s.activeTab)
      const j = (i + (e.shiftKey ? -1 : 1) + s.tabs.length) % s.tabs.length
      void switchTab(s.tabs[j].id)
    } else if (mod && !e.altKey && (key === 'z' || key === 'y') && currentTool.peek().history) {
      // the open tool's own history (Ctrl+Y or Ctrl+Shift+Z redoes)
      e.preventDefault()
      const h = currentTool.peek().history!
      if (key === 'z' && !e.shiftKey) {
        if (h.undoLabel() !== null) h.undo()
      } else if (h.redoLabel() !== null) h.redo()
    } else if (e.key === '?' && !mod) {
      e.preventDefault()
      showShortcuts()
    }
  }
  window.addEventListener('keydown', onKey)
  return () => window.removeEventListener('keydown', onKey)
}
