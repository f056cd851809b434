// KolmiCheck's records on the interface side: the request the dialog makes and the report the
// engine returns (as JSON text, read and checked here once). Every text and number shown to the
// user is already formatted by the engine (`summary`, `title`, `detail`, `severityLabel`).
import type { ToolId } from '../studio/tools/tool_record'

export type CheckSeverity = 'ok' | 'info' | 'warn' | 'critical'
export type CellIssue = 'thin' | 'halo' | 'specks' | 'residue'
export type FindingId = 'dpi' | 'background' | 'halo' | 'specks' | 'residue' | 'thin'

export type CheckRequest = Readonly<{
  data: Uint8Array | Uint8ClampedArray // RGBA of the current image; the client copies it
  w: number
  h: number
  nativeW: number // native size of the image, or of its cropped region
  nativeH: number
  widthCm: number // print width
  minDetailMm: number
  vector: boolean // drawn from a vector document: its resolution is not a pixel count
}>

export type CheckFinding = Readonly<{
  id: FindingId
  severity: CheckSeverity
  severityLabel: string // "Ok", "Observação", "Atenção", "Crítico"
  title: string
  detail: string
  fix?: Readonly<{ tool: ToolId; label: string }>
  cells: readonly number[] // row × 4 + col
}>

export type CheckCell = Readonly<{ col: number; row: number; issues: readonly CellIssue[] }>

export type CheckReport = Readonly<{
  widthCm: number
  heightCm: number
  effectiveDpi: number
  maxWidthCmAt300: number
  transparency: Readonly<{ transparentPct: number; semiPct: number; opaquePct: number; solidBackground: boolean }>
  thin: Readonly<{ minDetailMm: number; mmPerPx: number; measurable: boolean; sharePct: number }>
  halo: Readonly<{ fringePx: number; sharePct: number }>
  residue: Readonly<{ faintPx: number; specks: number }>
  cells: readonly CheckCell[] // 16, row by row
  findings: readonly CheckFinding[]
  worst: CheckSeverity
  summary: string // "25 × 18,8 cm · 102 DPI efetivos · transparente 40% · parcial 1,5%"
}>

export const GRID_SIZE = 4
export const CHECK_FAILED = 'A análise falhou.'
export const CHECK_CANCELLED = 'Análise cancelada.'

const SEVERITIES: readonly string[] = ['ok', 'info', 'warn', 'critical']

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)

/** The engine's report JSON, or throws "A análise falhou." when it is not one. */
export function parseCheckReport(json: string): CheckReport {
  const r: unknown = JSON.parse(json)
  const ok =
    isObject(r) &&
    typeof r.effectiveDpi === 'number' &&
    typeof r.summary === 'string' &&
    SEVERITIES.includes(r.worst as string) &&
    isObject(r.transparency) &&
    isObject(r.thin) &&
    isObject(r.halo) &&
    isObject(r.residue) &&
    Array.isArray(r.cells) &&
    r.cells.length === GRID_SIZE * GRID_SIZE &&
    Array.isArray(r.findings) &&
    r.findings.every(
      (f: unknown) =>
        isObject(f) &&
        typeof f.id === 'string' &&
        SEVERITIES.includes(f.severity as string) &&
        typeof f.title === 'string' &&
        typeof f.detail === 'string' &&
        Array.isArray(f.cells),
    )
  if (!ok) throw new Error(CHECK_FAILED)
  return r as CheckReport
}

/** "L2·C3, L4·C1": the cells of a finding as the report lists them. */
export const cellNames = (cells: readonly number[]): string =>
  cells.map((c) => `L${Math.floor(c / GRID_SIZE) + 1}·C${(c % GRID_SIZE) + 1}`).join(', ')
