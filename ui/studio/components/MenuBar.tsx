// The menu bar: the menus of workspace/menus.ts, opened by click or keyboard.
import { saveProject } from '../projects/projects'
import { useEffect, useRef, useState } from 'preact/hooks'
import { withdrawRemoval } from '../document/stage_edits'
import { commitStage, openImage, openInNewTab, state, switchTab, toolPending } from '../store'
import { visibleViewer } from '../viewer/readout'
import { buildMenus, oneMenu, type Menu } from '../workspace/menus'
import { useNarrow } from './use_narrow'
import {
  applyOpenTool,
  canExport,
  currentTool,
  exportSoonReason,
  isFullScreen,
  panelOpen,
  requestCloseTab,
  requestExport,
  requestRemoveImage,
  requestReplaceImage,
  requestVersion,
  selectTool,
  setPanelOpen,
  setRenaming,
  setVersionPanel,
  showInfo,
  showShortcuts,
  toggleFullScreen,
} from '../workspace/shell'
import { chooseFile } from './FilePicker'
import { openKolmiCheck } from '../../check/CheckDialog'
import { checkForUpdate, publishedUpdate, showUpdate } from '../update/update'
import { startTour } from '../onboarding/tour'
import { BACKGROUNDS, previewBackground, type BackgroundId } from '../viewer/halftone_backgrounds'

/** Opens an image: in a new tab when one is open. */
export function openFromChooser(): void {
  chooseFile((f) => void (state.peek().image ? openInNewTab(f) : openImage(f)))
}

function menus(): readonly Menu[] {
  const s = state.value
  return buildMenus({
    studio: s,
    tool: currentTool.value,
    pending: toolPending.value,
    panelOpen: panelOpen.value,
    fullScreen: isFullScreen.value,
    canExport: canExport.value,
    exportSoon: exportSoonReason.value ?? undefined,
    viewerShown: visibleViewer.value !== null,
    open: openFromChooser,
    replace: () => requestReplaceImage(() => chooseFile((f) => void openImage(f))),
    exportNow: requestExport,
    closeActive: () => s.activeTab !== null && requestCloseTab(s.activeTab),
    removeImage: requestRemoveImage,
    applyTool: applyOpenTool,
    useOriginal: () => s.versions && requestVersion(s.versions.list[0].id),
    showVersions: () => setVersionPanel(true),
    restoreWithoutRemoval: () => void commitStage(withdrawRemoval),
    selectTool,
    zoom: (what) => {
      const api = visibleViewer.peek()
      if (what === 'fit') api?.fit()
      else api?.zoomBy(what === 'in' ? 1.35 : 1 / 1.35)
    },
    setPanelOpen,
    toggleFullScreen: () => void toggleFullScreen(),
    switchTab: (id) => void switchTab(id),
    renameActive: () => s.activeTab !== null && setRenaming(s.activeTab),
    showShortcuts,
    showTour: startTour,
    openCheck: openKolmiCheck,
    saveProject: () => void saveProject(),
    clearStored: () => showInfo('clear-stored'),
    viewBackgrounds: { choices: BACKGROUNDS, current: previewBackground.value, choose: (id) => void (previewBackground.value = id as BackgroundId) },
    update: {
      published: publishedUpdate.value?.version ?? null,
      show: showUpdate,
      check: () => {
        showInfo('about')
        void checkForUpdate(true)
      },
      about: () => showInfo('about'),
      notes: () => showInfo('notes'),
    },
  })
}

/** Seven menus (one "Menu" listing them all on narrow windows): open by click, follow the hover
 *  while one is open, driven by the keyboard. */
export function MenuBar() {
  const narrow = useNarrow()
  const list = narrow ? [oneMenu(menus())] : menus()
  const [open, setOpen] = useState<number | null>(null)
  const bar = useRef<HTMLDivElement>(null)
  useEffect(() => {
    if (open === null) return
    const away = (e: PointerEvent) => !bar.current?.contains(e.target as Node) && setOpen(null)
    document.addEventListener('pointerdown', away, true)
    return () => document.removeEventListener('pointerdown', away, true)
  }, [open])
  const focusTop = (i: number) => bar.current?.querySelectorAll<HTMLElement>('.menu-top')[i]?.focus()
  const focusItem = (which: 'first' | 'last' | 1 | -1) => {
    const items = [...(bar.current?.querySelectorAll<HTMLElement>('.popup-menu [role=menuitem]:not([aria-disabled=true]), .popup-menu [role=menuitemcheckbox]:not([aria-disabled=true])') ?? [])]
    if (!items.length) return
    const at = items.indexOf(document.activeElement as HTMLElement)
    const j = which === 'first' ? 0 : which === 'last' ? items.length - 1 : (at + which + items.length) % items.length
    items[j].focus()
  }
  const onKey = (e: KeyboardEvent) => {
    const n = list.length
    const top = [...(bar.current?.querySelectorAll('.menu-top') ?? [])].indexOf(document.activeElement as Element)
    const cur = open ?? top
    if (cur < 0) return
    const go = (i: number) => {
      e.preventDefault()
      const j = (i + n) % n
      if (open !== null) setOpen(j)
      focusTop(j)
      if (open !== null) requestAnimationFrame(() => focusItem('first'))
    }
    if (e.key === 'ArrowRight') go(cur + 1)
    else if (e.key === 'ArrowLeft') go(cur - 1)
    else if (e.key === 'ArrowDown') {
      e.preventDefault()
      if (open === null) {
        setOpen(cur)
        requestAnimationFrame(() => focusItem('first'))
      } else focusItem(1)
    } else if (e.key === 'ArrowUp' && open !== null) {
      e.preventDefault()
      focusItem(-1)
    } else if ((e.key === 'Home' || e.key === 'End') && open !== null) {
      e.preventDefault()
      focusItem(e.key === 'Home' ? 'first' : 'last')
    } else if (e.key === 'Escape' && open !== null) {
      e.preventDefault()
      setOpen(null)
      focusTop(cur)
    }
  }
  return (
    <div class="menu-bar" role="menubar" ref={bar} onKeyDown={onKey}>
      {list.map((m, i) => (
        <div class="menu-anchor" key={m.label}>
          <button
            class="menu-top"
            role="menuitem"
            aria-haspopup="menu"
            aria-expanded={open === i}
            tabIndex={i === 0 ? 0 : -1}
            onClick={() => setOpen(open === i ? null : i)}
            onPointerEnter={() => open !== null && open !== i && setOpen(i)}
          >
            {m.label}
          </button>
          {m.badge && <span class="menu-badge">{m.badge}</span>}
          {open === i && (
            <div class="popup-menu" role="menu" aria-label={m.label}>
              {m.items.map((it, k) =>
                it.kind === 'separator' ? (
                  <div key={k} class="menu-separator" role="separator" />
                ) : it.kind === 'heading' ? (
                  <div key={k} class="menu-heading" role="presentation">
                    {it.label}
                  </div>
                ) : (
                  <button
                    key={k}
                    role={it.checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
                    aria-checked={it.checked}
                    aria-disabled={!!it.disabledReason}
                    title={it.disabledReason}
                    class="menu-item"
                    onClick={() => {
                      if (it.disabledReason) return
                      setOpen(null)
                      it.run()
                    }}
                  >
                    <span class="menu-check">{it.checked ? '✓' : ''}</span>
                    <span>{it.label}</span>
                    {it.shortcut && <kbd>{it.shortcut}</kbd>}
                  </button>
                ),
              )}
            </div>
          )}
        </div>
      ))}
    </div>
  )
}
