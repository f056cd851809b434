// The KolmiCheck dialog's pure parts: reading the form (comma or point decimals) and the colour of
// each grid cell in the preview.
import { GRID_SIZE, type CheckReport, type CheckSeverity, type FindingId } from './check_report'

export const DEFAULT_MIN_DETAIL_MM = 0.3
export const FORM_INVALID = 'Informe uma largura de impressão entre 0,1 e 1000 cm e um menor detalhe entre 0,01 e 5 mm.'

/** A decimal typed with a comma or a point ("12,5", "0.3", ",5"); NaN for anything else. */
export function parseDecimal(text: string): number {
  const t = text.trim()
  return /^(\d+([.,]\d*)?|[.,]\d+)$/.test(t) ? Number(t.replace(',', '.')) : NaN
}

/** The form's values, or null when width is outside (0, 1000] or the detail outside (0, 5]. */
export function readCheckForm(widthText: string, detailText: string): { widthCm: number; minDetailMm: number } | null {
  const widthCm = parseDecimal(widthText)
  const minDetailMm = parseDecimal(detailText)
  if (!(widthCm > 0 && widthCm <= 1000) || !(minDetailMm > 0 && minDetailMm <= 5)) return null
  return { widthCm, minDetailMm }
}

export const SEVERITY_FILL: Readonly<Record<CheckSeverity, string | null>> = {
  ok: null,
  info: 'rgba(80,120,220,0.30)',
  warn: 'rgba(230,160,20,0.38)',
  critical: 'rgba(210,50,50,0.42)',
}
export const GRID_LINE = 'rgba(120,120,120,0.45)'

const RANK: Readonly<Record<CheckSeverity, number>> = { ok: 0, info: 1, warn: 2, critical: 3 }

/** The fill of each of the 16 cells (row × 4 + col): the highest severity among the findings that
 *  list it, or only the highlighted finding's cells when one is highlighted. */
export function cellFills(report: CheckReport, highlight: FindingId | null): (string | null)[] {
  const worst: (CheckSeverity | null)[] = new Array(GRID_SIZE * GRID_SIZE).fill(null)
  for (const f of report.findings) {
    if (highlight !== null && f.id !== highlight) continue
    for (const c of f.cells) {
      if (c < 0 || c >= worst.length) continue
      const w = worst[c]
      if (w === null || RANK[f.severity] > RANK[w]) worst[c] = f.severity
    }
  }
  return worst.map((s) => (s ? SEVERITY_FILL[s] : null))
}
