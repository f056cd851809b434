// The tab strip: one tab per open artwork, with its thumbnail, rename, close and keyboard moves;
// the tabs scroll, "Nova arte" stays at the strip's end.
import { useEffect, useRef } from 'preact/hooks'
import { activeIsDirty } from '../document/studio'
import { versionLabel } from '../document/versions'
import { openInNewTab, renameTab, state, switchTab, toolPending } from '../store'
import { renamingTab, requestCloseTab, setRenaming } from '../workspace/shell'
import { tabThumb } from '../workspace/thumbnails'
import { chooseFile } from './FilePicker'

export function TabStrip() {
  const s = state.value
  const editing = renamingTab.value
  const setEditing = setRenaming
  const strip = useRef<HTMLDivElement>(null)
  const cancelled = useRef(false)
  useEffect(() => {
    // Keep the active tab visible with an 8 px margin, also when the window narrows.
    const box = strip.current
    if (!box) return
    const reveal = () => {
      const el = box.querySelector<HTMLElement>('.tab.active')
      if (!el) return
      const left = el.offsetLeft - box.offsetLeft
      if (left - 8 < box.scrollLeft) box.scrollLeft = left - 8
      else if (left + el.offsetWidth + 8 > box.scrollLeft + box.clientWidth) box.scrollLeft = left + el.offsetWidth + 8 - box.clientWidth
    }
    reveal()
    const ro = new ResizeObserver(reveal)
    ro.observe(box)
    return () => ro.disconnect()
  }, [s.activeTab, s.tabs.length])
  if (!s.tabs.length) return null
  const ids = s.tabs.map((t) => t.id)
  const onKey = (e: KeyboardEvent, id: number) => {
    const i = ids.indexOf(id)
    const go = (j: number) => {
      e.preventDefault()
      const target = ids[(j + ids.length) % ids.length]
      void switchTab(target)
      requestAnimationFrame(() => strip.current?.querySelector<HTMLElement>(`[data-tab="${target}"]`)?.focus())
    }
    if (e.key === 'ArrowRight') go(i + 1)
    else if (e.key === 'ArrowLeft') go(i - 1)
    else if (e.key === 'Home') go(0)
    else if (e.key === 'End') go(ids.length - 1)
    else if (e.key === 'Delete') requestCloseTab(id)
    else if (e.key === 'F2') setEditing(id)
  }
  return (
    <div class="tab-strip">
      <div class="tab-list" role="tablist" ref={strip}>
        {s.tabs.map((t) => {
          const active = t.id === s.activeTab
          const dirty = active ? activeIsDirty(s, toolPending.value) : t.dirty
          const thumb = tabThumb(s, t)
          const tip = active
            ? `${t.name} · em uso: ${versionLabel(s.committed)} — duplo clique ou F2 para renomear`
            : `${t.name} — duplo clique ou F2 para renomear`
          return (
            <div
              key={t.id}
              data-tab={t.id}
              class={`tab${active ? ' active' : ''}`}
              role="tab"
              aria-selected={active}
              tabIndex={active ? 0 : -1}
              title={tip}
              onClick={() => void switchTab(t.id)}
              onDblClick={() => setEditing(t.id)}
              onKeyDown={(e) => editing !== t.id && onKey(e, t.id)}
            >
              {thumb ? <img class="tab-thumb" src={thumb} alt="" /> : <span class="tab-thumb" />}
              {editing === t.id ? (
                <input
                  class="tab-rename"
                  maxLength={80}
                  // Not bound to the name: a render while typing (a thumbnail arriving) keeps what is typed.
                  defaultValue={t.name}
                  ref={(el) => {
                    if (el && document.activeElement !== el) {
                      cancelled.current = false
                      el.focus()
                      el.select()
                    }
                  }}
                  onClick={(e) => e.stopPropagation()}
                  onDblClick={(e) => e.stopPropagation()}
                  onKeyDown={(e) => {
                    e.stopPropagation()
                    if (e.key === 'Enter') (e.currentTarget as HTMLInputElement).blur()
                    if (e.key === 'Escape') {
                      cancelled.current = true // leaving the field below must not confirm
                      setEditing(null)
                      strip.current?.querySelector<HTMLElement>(`[data-tab="${t.id}"]`)?.focus()
                    }
                  }}
                  onBlur={(e) => {
                    if (!cancelled.current) renameTab(t.id, e.currentTarget.value)
                    cancelled.current = true
                    setEditing(null)
                  }}
                />
              ) : (
                <span class="tab-name">{t.name}</span>
              )}
              {dirty && <span class="dirty-dot" title="Esta arte tem alterações" />}
              <button
                class="tab-close"
                title="Fechar esta arte"
                aria-label="Fechar esta arte"
                onClick={(e) => {
                  e.stopPropagation()
                  requestCloseTab(t.id)
                }}
              >
                ×
              </button>
            </div>
          )
        })}
      </div>
      <button class="new-tab" title="Nova arte (Ctrl+N): abre outra imagem em uma nova aba; a atual continua aberta" onClick={() => chooseFile((f) => void openInNewTab(f))}>
        Nova arte
      </button>
    </div>
  )
}
