// The tool rail: one button per tool in rail order, with its check mark once applied.
import { state } from '../store'
import { TOOLS } from '../tools/registry'
import { isBuilt, SOON } from '../workspace/built'
import { selectTool } from '../workspace/shell'
import { ToolIcon } from './ToolIcon'

/** One button per tool, in rail order; arrow keys, Home and End move the focus (wrapping). */
export function ToolRail() {
  const s = state.value
  const onKey = (e: KeyboardEvent) => {
    const buttons = [...(e.currentTarget as HTMLElement).querySelectorAll<HTMLButtonElement>('.rail-tool')]
    const i = buttons.indexOf(document.activeElement as HTMLButtonElement)
    if (i < 0) return
    const narrow = window.innerWidth < 1024
    const next = narrow ? 'ArrowRight' : 'ArrowDown'
    const prev = narrow ? 'ArrowLeft' : 'ArrowUp'
    const j = e.key === next ? i + 1 : e.key === prev ? i - 1 : e.key === 'Home' ? 0 : e.key === 'End' ? buttons.length - 1 : null
    if (j === null) return
    e.preventDefault()
    buttons[(j + buttons.length) % buttons.length].focus()
  }
  return (
    <nav class="tool-rail" aria-label="Ferramentas" onKeyDown={onKey}>
      {TOOLS.map((t) => {
        const needsImage = !s.image && !t.worksWithoutImage
        const done = !!t.done?.(s)
        const built = isBuilt(t.id)
        return (
          <button
            key={t.id}
            class={`rail-tool${s.stage === t.id ? ' active' : ''}${built ? '' : ' soon'}`}
            aria-current={s.stage === t.id ? 'page' : undefined}
            title={`${t.title}: ${t.tip}${!built ? ` ${SOON}.` : needsImage ? ' Requer uma imagem.' : ''}`}
            onClick={() => selectTool(t.id)}
          >
            <ToolIcon path={t.iconPath} />
            <span class="rail-label">{t.label}</span>
            {done && <span class="rail-done" aria-label="Aplicado">✓</span>}
            {!built && <span class="rail-soon">{SOON}</span>}
          </button>
        )
      })}
    </nav>
  )
}
