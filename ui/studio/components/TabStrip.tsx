import { useEffect, useRef, useState } from 'preact/hooks'
import { versionLabel } from '../document/versions'
import { closeTab, openInNewTab, renameTab, state, switchTab } from '../store'
import { chooseFile } from './FilePicker'

export function TabStrip() {
  const s = state.value
  const [editing, setEditing] = useState<number | null>(null)
  const strip = useRef<HTMLDivElement>(null)
  useEffect(() => {
    // Keep the active tab visible with an 8 px margin.
    const el = strip.current?.querySelector<HTMLElement>('.tab.active')
    const box = strip.current
    if (!el || !box) return
    if (el.offsetLeft - 8 < box.scrollLeft) box.scrollLeft = el.offsetLeft - 8
    else if (el.offsetLeft + el.offsetWidth + 8 > box.scrollLeft + box.clientWidth) box.scrollLeft = el.offsetLeft + el.offsetWidth + 8 - box.clientWidth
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
    else if (e.key === 'Delete') void closeTab(id)
    else if (e.key === 'F2') setEditing(id)
  }
  return (
    <div class="tab-strip" role="tablist" ref={strip}>
      {s.tabs.map((t) => {
        const active = t.id === s.activeTab
        const dirty = active ? !!s.versions && s.versions.list.length > 1 : t.dirty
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
            {editing === t.id ? (
              <input
                class="tab-rename"
                maxLength={80}
                value={t.name}
                ref={(el) => el?.focus()}
                onKeyDown={(e) => {
                  e.stopPropagation()
                  if (e.key === 'Enter') (e.currentTarget as HTMLInputElement).blur()
                  if (e.key === 'Escape') setEditing(null)
                }}
                onBlur={(e) => {
                  if (editing === t.id) renameTab(t.id, e.currentTarget.value)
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
                void closeTab(t.id)
              }}
            >
              ×
            </button>
          </div>
        )
      })}
      <button class="new-tab" title="Nova arte (Ctrl+N): abre outra imagem em uma nova aba; a atual continua aberta" onClick={() => chooseFile((f) => void openInNewTab(f))}>
        Nova arte
      </button>
    </div>
  )
}
