// "Usar resultado em…": the action bar's menu of the tools that take the open tool's result.
import { useEffect, useRef, useState } from 'preact/hooks'
import { state } from '../store'
import { useResultSource, type UseResultEntry } from '../workspace/handoff'
import { currentTool, selectTool } from '../workspace/shell'

/** "Usar resultado em…": other tools that can take the result without exporting it. */
export function UseResultMenu(props: { entries: readonly UseResultEntry[] }) {
  const [open, setOpen] = useState(false)
  const box = useRef<HTMLDivElement>(null)
  useEffect(() => {
    if (!open) return
    const away = (e: PointerEvent) => !box.current?.contains(e.target as Node) && setOpen(false)
    const esc = (e: KeyboardEvent) => e.key === 'Escape' && setOpen(false)
    document.addEventListener('pointerdown', away)
    document.addEventListener('keydown', esc)
    box.current?.querySelector<HTMLElement>('[role=menuitem]:not([disabled])')?.focus()
    return () => {
      document.removeEventListener('pointerdown', away)
      document.removeEventListener('keydown', esc)
    }
  }, [open])
  const choose = (e: UseResultEntry) => {
    setOpen(false)
    selectTool(e.id)
  }
  return (
    <div class="menu-anchor" ref={box}>
      <button aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        Usar resultado em…
      </button>
      {open && (
        <div class="popup-menu up" role="menu">
          <div class="menu-heading">Origem: {useResultSource(state.value, currentTool.value)}</div>
          {props.entries.map((e) => (
            <button key={e.id} role="menuitem" onClick={() => choose(e)}>
              <span>{e.label}</span>
              {e.note && <span class="menu-note">{e.note}</span>}
            </button>
          ))}
        </div>
      )}
    </div>
  )
}
