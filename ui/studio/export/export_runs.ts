// The studio's exports of what an ExportSpec describes: the print PNG at its physical size with its DPI
// recorded, and the halftone's SVG. Each builds its plan in the halftone worker from the
// ExportSpec and hands the file to the export writer; when the live preview's plan was built from the
// same pixels and settings (no high-resolution analysis to make), the file is made from that plan.
import { cancelPrintStream, exportSize, planSummary, planSvg, printPng, printStream } from '../../halftone/plan_client'
import { isHost } from '../../platform/host'
import { TOO_MANY_DOTS } from '../../halftone/plan_engine'
import { EngineError } from '../../engine/engine'
import { currentPreviewPlan, previewPlanPng, previewPlanSvg } from '../workspace/halftone_live'
import type { LivePlan } from '../workspace/halftone_preview'
import type { Studio } from '../document/studio'
import { specHeightCm, type ExportSpec, type RunResult } from './export_spec'
import { writeExport } from './export_writer'
import { halftoneSvgName, pngDoneNotice, printPngName, svgDoneNotice } from './formats'
import { printSources, type PrintSources } from './print_sources'
import { exportVectorPng, vectorPrintable } from './vector_print'
import { streamedExport } from './streamed_export'
import type { PlanInput, PlanRaster } from '../../workers/halftone_protocol'

export const MAX_SVG_DOTS = 700_000

/** Whether any pixel of the raster is not fully opaque. */
function hasTransparency(r: PlanRaster): boolean {
  const px = new Uint8Array(r.data)
  for (let i = 3; i < px.length; i += 4) if (px[i] !== 255) return true
  return false
}

const reasonOf = (e: unknown) => (e instanceof Error ? e.message : String(e))

const inputOf = (spec: ExportSpec, sources: PrintSources, heightCm: number): PlanInput => ({
  source: sources.source,
  analysis: sources.analysis,
  settings: JSON.stringify(spec.cfg),
  heightCm,
})

async function planInput(s: Studio, spec: ExportSpec) {
  const image = s.image
  if (!image) throw new Error('Envie uma imagem primeiro.')
  const w = spec.cfg.widthCm
  const h = specHeightCm(spec, image)
  const size = await exportSize(w, h, spec.cfg.dpi)
  const sources = await printSources(s, spec, Math.max(size.widthPx, size.heightPx))
  return { w, h, sources, input: inputOf(spec, sources, h) }
}

/** `preview` with the live preview's plan when it is the export's plan, else `own`; a preview plan
 *  replaced meanwhile is planned again, an engine refusal stands. */
async function fromPreviewOr<T>(sources: PrintSources, spec: ExportSpec, heightCm: number, preview: (p: LivePlan) => Promise<T>, own: () => Promise<T>): Promise<T> {
  const plan = sources.analysis ? null : currentPreviewPlan(spec.cfg, heightCm, sources.source.data)
  if (plan) {
    try {
      return await preview(plan)
    } catch (e) {
      if (e instanceof EngineError) throw e
    }
  }
  return own()
}

/** The number of dots the export's plan has (the panel's "Halftone" detail). */
export async function specDotCount(s: Studio, spec: ExportSpec): Promise<number> {
  if (!s.image) return 0
  const sources = await printSources(s, spec, 0) // the preview's analysis: the count is what the panel shows
  return (await planSummary(inputOf(spec, sources, specHeightCm(spec, s.image)))).dotCount
}

/** The desktop window's print PNG: the dialog first, then the plan's bands streamed into the file. */
async function streamPrintPng(s: Studio, spec: ExportSpec): Promise<RunResult> {
  const image = s.image
  if (!image) throw new Error('Envie uma imagem primeiro.')
  const w = spec.cfg.widthCm
  const h = specHeightCm(spec, image)
  const halftone = spec.cfg.processing !== 'original'
  const name = printPngName(w, h, (await exportSize(w, h, spec.cfg.dpi)).dpi, halftone)
  const run = await streamedExport(
    name,
    async (hostStream, progress, cancelled) => {
      const { sources, input } = await planInput(s, spec)
      return { sources, ...(await printStream(input, spec.cfg.dpi, hostStream, progress, cancelled)) }
    },
    (made) => made.bytes,
    cancelPrintStream,
  )
  if (run.kind !== 'saved') return run
  const { size, transparent, sources } = run.made
  return { kind: 'saved', notice: pngDoneNotice(size.widthPx, size.heightPx, size.dpi, w, h, halftone || transparent, sources.note) }
}

export async function exportPrintPng(s: Studio, spec: ExportSpec): Promise<RunResult> {
  try {
    if (vectorPrintable(s.image, spec)) return await exportVectorPng(s, spec)
    if (isHost()) return await streamPrintPng(s, spec)
    const { w, h, sources, input } = await planInput(s, spec)
    const { png, size } = await fromPreviewOr(sources, spec, h, (p) => previewPlanPng(p, spec.cfg.dpi), () => printPng(input, spec.cfg.dpi))
    // A halftone leaves the background transparent; the artwork as it is has its own alpha.
    const halftone = spec.cfg.processing !== 'original'
    const transparent = halftone || hasTransparency(sources.analysis ?? sources.source)
    const saved = await writeExport({ bytes: png, type: 'image/png', name: printPngName(w, h, size.dpi, halftone) })
    if (saved.kind !== 'saved') return { kind: 'not-saved' }
    return { kind: 'saved', notice: pngDoneNotice(size.widthPx, size.heightPx, size.dpi, w, h, transparent, sources.note) }
  } catch (e) {
    return { kind: 'failed', message: `Não foi possível gerar o PNG: ${reasonOf(e)}` }
  }
}

export async function exportHalftoneSvg(s: Studio, spec: ExportSpec): Promise<RunResult> {
  try {
    const { w, h, sources, input } = await planInput(s, spec)
    const { svg, note } = await fromPreviewOr(sources, spec, h, (p) => previewPlanSvg(p, MAX_SVG_DOTS), () => planSvg(input, MAX_SVG_DOTS))
    const saved = await writeExport({ bytes: new TextEncoder().encode(svg), type: 'image/svg+xml', name: halftoneSvgName(w, h) })
    if (saved.kind !== 'saved') return { kind: 'not-saved' }
    return { kind: 'saved', notice: svgDoneNotice(w, h, note, sources.note) }
  } catch (e) {
    const reason = reasonOf(e)
    return { kind: 'failed', message: reason === TOO_MANY_DOTS ? reason : `Não foi possível gerar o SVG: ${reason}` }
  }
}
