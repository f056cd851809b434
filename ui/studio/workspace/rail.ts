// The tool rail's plain rules: the search and its scores, the sections the rail lists (groups, a
// filter, the results), the tooltip, and the stored collapsed state. No signals, no storage.
import type { RailGroup, ToolDef } from '../tools/tool'

export const RAIL_KEY = 'kolmipro.rail'
/** Announced to every part of this window when the rail preference changes (other windows get the storage event). */
export const PREFS_EVENT = 'kolmipro:prefs'
/** Without a stored preference the rail starts collapsed below this width (80 rem). */
export const WIDE_QUERY = '(min-width: 1280px)'

export type RailPref = 'collapsed' | 'expanded'
export type RailFilter = 'todas' | RailGroup

export const GROUP_ORDER: readonly RailGroup[] = ['geral', 'dtf', 'silk']
export const GROUP_LABEL: Readonly<Record<RailGroup, string>> = { geral: 'Geral', dtf: 'DTF', silk: 'Silk' }
/** The filter buttons, in the order shown. */
export const FILTERS: readonly Readonly<{ id: RailFilter; label: string }>[] = [
  { id: 'todas', label: 'Todas' },
  { id: 'dtf', label: 'DTF' },
  { id: 'silk', label: 'Silk' },
  { id: 'geral', label: 'Geral' },
]
export const SEARCH_PLACEHOLDER = 'Buscar ferramenta…'
export const COLLAPSE_TIP = 'Recolher: só ícones (mais espaço para o palco)'
export const EXPAND_TIP = 'Expandir: mostrar os nomes das ferramentas'

export const noResults = (query: string) => `Nenhuma ferramenta para “${query}”. Tente “fundo”, “vetor”, “bobina” ou “fotolito”.`

/** An unreadable value counts as absent. */
export const readRailPref = (text: string | null): RailPref | null => (text === 'collapsed' || text === 'expanded' ? text : null)

export const isCollapsed = (stored: RailPref | null, wide: boolean) => (stored ?? (wide ? 'expanded' : 'collapsed')) === 'collapsed'

/** Decomposed, accents removed, lower case, trimmed. */
export const normalise = (text: string) =>
  text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .trim()

/** The score of one tool for the query's words; 0 when a word is found nowhere. */
export function scoreTool(t: ToolDef, words: readonly string[]): number {
  if (!words.length) return 0
  const name = normalise(`${t.label} ${t.title}`)
  const keywords = t.keywords.map(normalise)
  const prose = normalise(`${t.blurb} ${t.tip}`)
  let score = 0
  for (const w of words) {
    const s = name.includes(w) ? 3 : keywords.some((k) => k.includes(w)) ? 2 : prose.includes(w) ? 1 : 0
    if (!s) return 0
    score += s
  }
  const whole = words.join(' ')
  return score + (name.includes(whole) || keywords.some((k) => k.includes(whole)) ? 4 : 0)
}

/** Tools with a positive score, best first, ties in rail order. */
export function searchTools(tools: readonly ToolDef[], query: string): ToolDef[] {
  const words = normalise(query).split(/\s+/).filter(Boolean)
  return tools
    .map((t, order) => ({ t, order, score: scoreTool(t, words) }))
    .filter((r) => r.score > 0)
    .sort((a, b) => b.score - a.score || a.order - b.order)
    .map((r) => r.t)
}

export type RailSection = Readonly<{ heading: string | null; tools: readonly ToolDef[] }>

/** What the rail lists. A query gives "Resultados" (no section when nothing matches); otherwise the
 *  vertical rail groups by primary group, a filter puts its group first and the rest under "Outras
 *  ferramentas", and the horizontal rail keeps plain rail order. */
export function railSections(tools: readonly ToolDef[], query: string, filter: RailFilter, grouped: boolean): RailSection[] {
  if (normalise(query)) {
    const found = searchTools(tools, query)
    return found.length ? [{ heading: 'Resultados', tools: found }] : []
  }
  if (filter !== 'todas') {
    const inGroup = tools.filter((t) => t.groups.includes(filter))
    const others = tools.filter((t) => !t.groups.includes(filter))
    return [{ heading: GROUP_LABEL[filter], tools: inGroup }, ...(others.length ? [{ heading: 'Outras ferramentas', tools: others }] : [])]
  }
  if (!grouped) return [{ heading: null, tools }]
  return GROUP_ORDER.map((g) => ({ heading: GROUP_LABEL[g], tools: tools.filter((t) => t.groups[0] === g) })).filter((s) => s.tools.length)
}

/** The rail button's tooltip: the blurb, whether it needs an image (or is not built), its groups. */
export function railTip(t: ToolDef, hasImage: boolean, note: string | null): string {
  const needs = !hasImage && !t.worksWithoutImage ? ' Requer uma imagem.' : ''
  const groups = GROUP_ORDER.filter((g) => t.groups.includes(g)).map((g) => GROUP_LABEL[g])
  return `${t.blurb}${note ? ` ${note}.` : needs}\n${groups.join(' · ')}`
}
