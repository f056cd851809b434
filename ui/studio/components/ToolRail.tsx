// The tool rail: the tools by catalogue group, the search and group filter, and the collapse control
// (icons only). Selecting a tool goes through the shell's tool-selection flow.
import { useEffect } from 'preact/hooks'
import { state } from '../store'
import { TOOLS } from '../tools/registry'
import type { ToolDef } from '../tools/tool'
import { isBuilt, SOON } from '../workspace/built'
import { COLLAPSE_TIP, EXPAND_TIP, FILTERS, noResults, railSections, railTip, searchTools, SEARCH_PLACEHOLDER } from '../workspace/rail'
import { railCollapsed, railFilter, railQuery, setRailCollapsed, setRailFilter, setRailQuery, watchRail } from '../workspace/rail_state'
import { selectTool } from '../workspace/shell'
import { ToolIcon } from './ToolIcon'
import { useNarrow } from './use_narrow'
import './rail.css'

const COLLAPSE_ICON = 'M15 6l-6 6 6 6'
const EXPAND_ICON = 'M9 6l6 6-6 6'

function choose(id: ToolDef['id']): void {
  setRailQuery('') // selecting a tool clears the search
  selectTool(id)
}

/** The rail: vertical beside the stage, horizontal (a grid above it) on narrow windows. */
export function ToolRail() {
  useEffect(() => watchRail(), [])
  const narrow = useNarrow()
  const collapsed = railCollapsed.value && !narrow
  const query = collapsed ? '' : railQuery.value
  const filter = collapsed ? 'todas' : railFilter.value
  const sections = railSections(TOOLS, query, filter, !narrow)
  const buttons = (e: Event) => [...((e.currentTarget as HTMLElement).closest('.tool-rail')?.querySelectorAll<HTMLButtonElement>('.rail-tool') ?? [])]

  // Arrow keys (down/up vertically, right/left horizontally), Home and End move among the tools, wrapping.
  const onToolKey = (e: KeyboardEvent) => {
    const list = buttons(e)
    const i = list.indexOf(document.activeElement as HTMLButtonElement)
    if (i < 0) return
    const next = narrow ? 'ArrowRight' : 'ArrowDown'
    const prev = narrow ? 'ArrowLeft' : 'ArrowUp'
    const j = e.key === next ? i + 1 : e.key === prev ? i - 1 : e.key === 'Home' ? 0 : e.key === 'End' ? list.length - 1 : null
    if (j === null) return
    e.preventDefault()
    list[(j + list.length) % list.length].focus()
  }

  // Enter opens the first result, Escape clears the field, the arrow towards the list enters it.
  const onSearchKey = (e: KeyboardEvent) => {
    if (e.key === 'Enter') {
      const first = searchTools(TOOLS, railQuery.peek())[0] // an event handler: no subscription
      if (!first) return
      e.preventDefault()
      choose(first.id)
    } else if (e.key === 'Escape' && railQuery.peek()) {
      e.preventDefault()
      e.stopPropagation()
      setRailQuery('')
    } else if (e.key === (narrow ? 'ArrowRight' : 'ArrowDown') && (e.target as HTMLInputElement).selectionStart === railQuery.peek().length) {
      const first = buttons(e)[0]
      if (!first) return
      e.preventDefault()
      first.focus()
    }
  }

  return (
    <nav class={`tool-rail${collapsed ? ' collapsed' : ''}${narrow ? ' horizontal' : ''}`} aria-label="Ferramentas">
      {!collapsed && (
        <div class="rail-find">
          <input
            type="search"
            class="rail-search"
            placeholder={SEARCH_PLACEHOLDER}
            aria-label="Buscar ferramenta"
            value={railQuery.value}
            onInput={(e) => setRailQuery(e.currentTarget.value)}
            onKeyDown={onSearchKey}
          />
          <div class="rail-filters" role="group" aria-label="Grupo de ferramentas">
            {FILTERS.map((f) => (
              <button key={f.id} class="rail-filter" aria-pressed={filter === f.id} onClick={() => setRailFilter(f.id)}>
                {f.label}
              </button>
            ))}
          </div>
        </div>
      )}
      <div class="rail-tools" onKeyDown={onToolKey}>
        {sections.map((sec) => (
          <div key={sec.heading ?? ''} class="rail-group" role="group" aria-label={sec.heading ?? undefined}>
            {sec.heading && <h3 class="rail-heading">{sec.heading}</h3>}
            {sec.tools.map((t) => (
              <RailButton key={t.id} tool={t} />
            ))}
          </div>
        ))}
        {!sections.length && <p class="rail-empty">{noResults(query.trim())}</p>}
      </div>
      {!narrow && (
        <button
          class="rail-collapse"
          title={collapsed ? EXPAND_TIP : COLLAPSE_TIP}
          aria-label={collapsed ? 'Expandir' : 'Recolher'}
          aria-expanded={!collapsed}
          onClick={() => setRailCollapsed(!collapsed)}
        >
          <ToolIcon path={collapsed ? EXPAND_ICON : COLLAPSE_ICON} />
          {!collapsed && <span>Recolher</span>}
        </button>
      )}
    </nav>
  )
}

function RailButton({ tool: t }: { tool: ToolDef }) {
  const s = state.value
  const built = isBuilt(t.id)
  const done = !!t.done?.(s)
  return (
    <button
      class={`rail-tool${s.stage === t.id ? ' active' : ''}${built ? '' : ' soon'}`}
      aria-current={s.stage === t.id ? 'page' : undefined}
      aria-label={t.label}
      title={railTip(t, !!s.image, built ? null : SOON)}
      onClick={() => choose(t.id)}
    >
      <ToolIcon path={t.iconPath} />
      <span class="rail-label">{t.label}</span>
      {done && <span class="rail-done" aria-label="Aplicado">✓</span>}
      {!built && <span class="rail-soon">{SOON}</span>}
    </button>
  )
}
