/// <reference lib="webworker" />
// The halftone plan worker: export sizes and the print files of plans, off the interface thread.
import { assertNever } from '../engine/assert_never'
import { loadEngine } from '../engine/module'
import { serveRequests } from './serve'
import { exportSizeIn, planSummaryIn, planSvgIn, printPngIn } from '../halftone/plan_engine'
import type { HalftoneReply, HalftoneRequest } from './halftone_protocol'

async function handle(req: HalftoneRequest): Promise<[HalftoneReply, Transferable[]]> {
  const m = await loadEngine()
  switch (req.type) {
    case 'size':
      return [{ type: 'size', id: req.id, size: exportSizeIn(m, req.widthCm, req.heightCm, req.dpi) }, []]
    case 'summary':
      return [{ type: 'summary', id: req.id, plan: planSummaryIn(m, req) }, []]
    case 'print-png': {
      const { png, size, plan } = printPngIn(m, req, req.dpi)
      const bytes = png.buffer as ArrayBuffer
      return [{ type: 'print-png', id: req.id, png: bytes, size, plan }, [bytes]]
    }
    case 'svg':
      return [{ type: 'svg', id: req.id, ...planSvgIn(m, req, req.maxDots) }, []]
    default:
      return assertNever(req)
  }
}

serveRequests(handle)
