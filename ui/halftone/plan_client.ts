// The halftone plan worker's client: export sizes and print files off the interface thread, or in
// the page when workers are unavailable, switched off, or failed (the same engine code either way).
import { loadEngine } from '../engine/module'
import { isHost } from '../platform/host'
import { viaWorkerOrPage, WorkerCancelled, WorkerClient } from '../engine/worker_client'
import type { ExportSize, HalftoneReply, HalftoneRequest, PlanInput, PlanSummary } from '../workers/halftone_protocol'
import { exportSizeIn, planSummaryIn, planSvgIn, printPngIn, printStreamIn } from './plan_engine'
import type { PrintProgress, StreamedPrint } from '../engine/print_stream'

const client = new WorkerClient<HalftoneRequest, HalftoneReply>(
  () => new Worker(new URL('../workers/halftone.worker.ts', import.meta.url), { type: 'module' }),
  { failed: 'O worker do halftone falhou.', unexpected: 'Resposta inesperada do worker do halftone.' },
)

const LABEL = 'worker do halftone'

/** The pixel size and effective DPI of a print of widthCm × heightCm at `dpi`: in the desktop window
 *  the asked DPI (up to 1200), in a plain browser within its canvas budget. */
export function exportSize(widthCm: number, heightCm: number, dpi: number): Promise<ExportSize> {
  const desktop = isHost()
  return viaWorkerOrPage(
    async () => (await client.request({ type: 'size', widthCm, heightCm, dpi, desktop }, 'size')).size,
    async () => exportSizeIn(await loadEngine(), widthCm, heightCm, dpi, desktop),
    LABEL,
  )
}

// The caller keeps its rasters (the in-page fallback and later exports read them): the worker gets copies.
const copied = (input: PlanInput): { input: PlanInput; transfer: ArrayBuffer[] } => {
  const source = { ...input.source, data: input.source.data.slice(0) }
  const analysis = input.analysis && { ...input.analysis, data: input.analysis.data.slice(0) }
  return { input: { ...input, source, analysis }, transfer: [source.data, ...(analysis ? [analysis.data] : [])] }
}

export function planSummary(input: PlanInput): Promise<PlanSummary> {
  return viaWorkerOrPage(
    async () => {
      const c = copied(input)
      return (await client.request({ type: 'summary', ...c.input }, 'summary', c.transfer)).plan
    },
    async () => planSummaryIn(await loadEngine(), input),
    LABEL,
  )
}

export function printPng(input: PlanInput, dpi: number): Promise<{ png: Uint8Array; size: ExportSize; plan: PlanSummary }> {
  const desktop = isHost()
  return viaWorkerOrPage(
    async () => {
      const c = copied(input)
      const r = await client.request({ type: 'print-png', dpi, desktop, ...c.input }, 'print-png', c.transfer)
      return { png: new Uint8Array(r.png), size: r.size, plan: r.plan }
    },
    async () => printPngIn(await loadEngine(), input, dpi, desktop),
    LABEL,
  )
}

export function planSvg(input: PlanInput, maxDots: number): Promise<{ svg: string; hybrid: boolean; note: string; plan: PlanSummary }> {
  return viaWorkerOrPage(
    async () => {
      const c = copied(input)
      const { svg, hybrid, note, plan } = await client.request({ type: 'svg', maxDots, ...c.input }, 'svg', c.transfer)
      return { svg, hybrid, note, plan }
    },
    async () => planSvgIn(await loadEngine(), input, maxDots),
    LABEL,
  )
}

/** The desktop's print PNG streamed into the host's save stream `hostStream`; `cancel` stops it
 *  (the worker is ended; in the page, before the next piece). */
export function printStream(
  input: PlanInput,
  dpi: number,
  hostStream: number,
  progress: PrintProgress,
  cancelled: () => boolean,
): Promise<StreamedPrint & { size: ExportSize; plan: PlanSummary }> {
  return viaWorkerOrPage(
    async () => {
      const c = copied(input)
      const onReply = (r: HalftoneReply) => r.type === 'print-progress' && progress(r.rowsDone, r.rows)
      if (cancelled()) throw new WorkerCancelled('cancelado')
      return client.request({ type: 'print-stream', dpi, hostStream, ...c.input }, 'print-stream', c.transfer, onReply)
    },
    async () => printStreamIn(await loadEngine(), input, dpi, hostStream, (done, rows) => {
      if (cancelled()) throw new WorkerCancelled('cancelado')
      progress(done, rows)
    }),
    LABEL,
  )
}

/** Ends a streamed print in the worker (its request fails with WorkerCancelled). */
export const cancelPrintStream = () => client.cancel()
