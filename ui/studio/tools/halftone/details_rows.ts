// "Detalhes do processamento": the read-only rows of the live plan, as [label, value].
import type { HalftoneProcessing } from '../../../halftone/settings'
import { formatDecimal, formatFixed } from '../../format'
import { modeText } from './panel_texts'
import type { PlanDetails } from './plan_details'

const count = (n: number) => n.toLocaleString('pt-BR')
const px = (w: number, h: number) => `${w} × ${h} px`
const share = (part: number, whole: number) => `${formatFixed(whole > 0 ? (part / whole) * 100 : 0, 1)}%`

export function detailsRows(p: HalftoneProcessing, native: Readonly<{ w: number; h: number }>, plan: PlanDetails | null): [string, string][] {
  const rows: [string, string][] = [
    ['Modo', modeText(p).label],
    ['Imagem original', px(native.w, native.h)],
  ]
  if (!plan) return rows
  if (plan.analysis) rows.push(['Resolução analisada', px(plan.analysis.w, plan.analysis.h)])
  const st = plan.stats
  if (st) {
    rows.push(
      ['Removido', share(st.removed, st.pixels)],
      ['Reticulado (transição)', share(st.transition, st.pixels)],
      ['Preservado (sólido)', share(st.solid, st.pixels)],
      ['Pixels de contorno protegidos', count(st.edges)],
    )
  }
  rows.push(['Pontos', count(plan.dotCount)], ['Pontos isolados removidos', count(plan.isolatedRemoved)])
  if (plan.dotCount > 0) rows.push(['Menor ponto', `${formatDecimal(plan.minDotMm, 1)} mm`])
  return rows
}
