// The halftone plan's print outputs, the same in the plan worker and in the page: the engine builds
// the plan from the settings record, paints it band by band into a PNG carrying its DPI, or writes
// its SVG. Sources and plans are freed before returning, whatever happens.
import { callEngine, EngineError, takeResultBytes, takeResultText, withBytes, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import { pipePrintStream, type PrintProgress, type StreamedPrint } from '../engine/print_stream'
import type { ExportSize, PlanInput, PlanRaster, PlanSummary } from '../workers/halftone_protocol'

export const TOO_MANY_DOTS = 'Há pontos demais para um SVG (mais de 700 mil). Diminua a linhatura (menos pontos) ou use o PNG.'

type Settings = { removeBg?: boolean; tolerance?: number }

const pixels = (r: PlanRaster) => new Uint8Array(r.data)

/** `desktop`: the desktop window's limits (the asked DPI up to 1200) instead of the browser's budget. */
export function exportSizeIn(m: EngineModule, widthCm: number, heightCm: number, dpi: number, desktop = false): ExportSize {
  callEngine(m, '_kp_halftone_export_size', widthCm, heightCm, dpi, desktop ? 1 : 0)
  return JSON.parse(takeResultText(m)) as ExportSize
}

function withPlan<T>(m: EngineModule, input: PlanInput, body: (pid: number, plan: PlanSummary) => T): T {
  const cfg = JSON.parse(input.settings) as Settings
  const { source } = input
  withBytes(m, pixels(source), (ptr) =>
    callEngine(m, '_kp_halftone_source_add', ptr, source.width, source.height, cfg.removeBg ? 1 : 0, cfg.tolerance ?? 0),
  )
  const sid = (JSON.parse(takeResultText(m)) as { sid: number }).sid
  try {
    const hi = input.analysis
    if (hi) withBytes(m, pixels(hi), (ptr) => callEngine(m, '_kp_halftone_source_analysis', sid, ptr, hi.width, hi.height))
    withText(m, input.settings, (ptr, length) => callEngine(m, '_kp_halftone_plan_build', sid, ptr, length, input.heightCm))
    const plan = JSON.parse(takeResultText(m)) as PlanSummary & { pid: number }
    try {
      return body(plan.pid, plan)
    } finally {
      m._kp_halftone_plan_release(plan.pid)
    }
  } finally {
    m._kp_halftone_source_drop(sid)
  }
}

/** The plan's summary (kind, dots, analysis size) without writing a file. */
export const planSummaryIn = (m: EngineModule, input: PlanInput): PlanSummary => withPlan(m, input, (_, plan) => plan)

/** The DTF calibration file (PNG at 300 DPI). */
export function dtfTestPngIn(m: EngineModule): Uint8Array {
  callEngine(m, '_kp_halftone_dtf_test_png')
  return takeResultBytes(m)
}

/** The print PNG of plan `pid` (of widthCm × heightCm) at `dpi`, lowered to the export limits. */
export function planPngIn(
  m: EngineModule,
  pid: number,
  widthCm: number,
  heightCm: number,
  dpi: number,
  desktop = false,
): { png: Uint8Array; size: ExportSize } {
  const size = exportSizeIn(m, widthCm, heightCm, dpi, desktop)
  callEngine(m, '_kp_halftone_print_png', pid, dpi, desktop ? 1 : 0)
  return { png: takeResultBytes(m), size }
}

/** The print PNG of the plan at `dpi` (lowered to the export limits), with its resolution chunk. */
export function printPngIn(m: EngineModule, input: PlanInput, dpi: number, desktop = false): { png: Uint8Array; size: ExportSize; plan: PlanSummary } {
  return withPlan(m, input, (pid, plan) => ({ ...planPngIn(m, pid, JSON.parse(input.settings).widthCm as number, input.heightCm, dpi, desktop), plan }))
}

/** The print PNG of the plan at `dpi` in the desktop's limits, streamed piece by piece into the
 *  host's save stream `hostStream` (the engine's stream keeps the plan: plan and source are freed at once). */
export async function printStreamIn(
  m: EngineModule,
  input: PlanInput,
  dpi: number,
  hostStream: number,
  progress?: PrintProgress,
): Promise<StreamedPrint & { size: ExportSize; plan: PlanSummary }> {
  const { stream, size, plan } = withPlan(m, input, (pid, plan) => {
    callEngine(m, '_kp_halftone_print_stream', pid, dpi, 1)
    return { ...(JSON.parse(takeResultText(m)) as { stream: number; size: ExportSize }), plan }
  })
  return { ...(await pipePrintStream(m, stream, hostStream, progress)), size, plan }
}

/** The SVG of plan `pid` (with `dotCount` dots); refused above `maxDots` dots. */
export function planSvgOf(m: EngineModule, pid: number, dotCount: number, maxDots: number): { svg: string; hybrid: boolean; note: string } {
  if (dotCount > maxDots) throw new EngineError(TOO_MANY_DOTS)
  callEngine(m, '_kp_halftone_plan_svg', pid)
  const text = takeResultText(m)
  const cut = text.indexOf('\n')
  const head = JSON.parse(text.slice(0, cut)) as { hybrid: boolean; note: string }
  return { svg: text.slice(cut + 1), hybrid: head.hybrid, note: head.note }
}

/** The SVG of the plan; refused above `maxDots` dots. */
export function planSvgIn(m: EngineModule, input: PlanInput, maxDots: number): { svg: string; hybrid: boolean; note: string; plan: PlanSummary } {
  return withPlan(m, input, (pid, plan) => ({ ...planSvgOf(m, pid, plan.dotCount, maxDots), plan }))
}
