/// <reference lib="webworker" />
// The halftone plan worker: export sizes and the print files of plans, and the live preview (resident
// sources, at most one waiting build, windows and the mask of the latest plan), off the interface thread.
import { assertNever } from '../engine/assert_never'
import { loadEngine } from '../engine/module'
import { errorReply } from '../engine/worker_client'
import { dtfTestPngIn, exportSizeIn, planSummaryIn, planSvgIn, printPngIn, printStreamIn } from '../halftone/plan_engine'
import { planHost, type PlanHost } from '../halftone/preview_engine'
import type { HalftoneRequest, PreviewReply, PreviewRequest } from './halftone_protocol'

const MAX_SOURCES = 2

type Handler<Req> = (req: Req) => Promise<[{ type: string; id: number }, Transferable[]]>

async function answer<Req extends { id: number }>(handle: Handler<Req>, req: Req): Promise<void> {
  try {
    const [reply, transfer] = await handle(req)
    self.postMessage(reply, transfer)
  } catch (err) {
    self.postMessage(errorReply(req.id, err))
  }
}

const handleExport: Handler<HalftoneRequest> = async (req) => {
  const m = await loadEngine()
  switch (req.type) {
    case 'size':
      return [{ type: 'size', id: req.id, size: exportSizeIn(m, req.widthCm, req.heightCm, req.dpi, req.desktop) }, []]
    case 'summary':
      return [{ type: 'summary', id: req.id, plan: planSummaryIn(m, req) }, []]
    case 'print-png': {
      const { png, size, plan } = printPngIn(m, req, req.dpi, req.desktop)
      const bytes = png.buffer as ArrayBuffer
      return [{ type: 'print-png', id: req.id, png: bytes, size, plan }, [bytes]]
    }
    case 'svg':
      return [{ type: 'svg', id: req.id, ...planSvgIn(m, req, req.maxDots) }, []]
    case 'print-stream': {
      const progress = (rowsDone: number, rows: number) => self.postMessage({ type: 'print-progress', id: req.id, rowsDone, rows })
      return [{ type: 'print-stream', id: req.id, ...(await printStreamIn(m, req, req.dpi, req.hostStream, progress)) }, []]
    }
    default:
      return assertNever(req)
  }
}

type Answered = Exclude<PreviewRequest, { type: 'source' } | { type: 'drop' }>
type BuildRequest = Extract<PreviewRequest, { type: 'build' }>

async function previewAnswer(h: PlanHost, req: Answered): Promise<[PreviewReply, Transferable[]]> {
  const m = await loadEngine()
  switch (req.type) {
    case 'build': {
      const { data, timing } = h.build(req.sid, req.settings, req.heightCm, req.window)
      return [{ type: 'done', id: req.id, data, timing }, [data.raster.data]]
    }
    case 'paint': {
      const raster = h.paint(req.pid, req.window)
      return [{ type: 'painted', id: req.id, raster }, [raster.data]]
    }
    case 'mask': {
      const raster = h.mask(req.pid)
      return [{ type: 'mask', id: req.id, raster }, [raster.data]]
    }
    case 'plan-png': {
      const { png, size } = h.png(req.pid, req.dpi)
      const bytes = png.buffer as ArrayBuffer
      return [{ type: 'plan-png', id: req.id, png: bytes, size }, [bytes]]
    }
    case 'plan-svg':
      return [{ type: 'plan-svg', id: req.id, ...h.svg(req.pid, req.maxDots) }, []]
    case 'dtf': {
      const png = dtfTestPngIn(m).buffer as ArrayBuffer
      return [{ type: 'dtf', id: req.id, png }, [png]]
    }
    default:
      return assertNever(req)
  }
}

let host: Promise<PlanHost> | null = null
const previewHost = () => (host ??= loadEngine().then(planHost))

// The build waiting for its turn, and whether a run is scheduled.
let waiting: BuildRequest | null = null
let scheduled = false

function run(): void {
  scheduled = false
  const req = waiting
  waiting = null
  if (req) void previewHost().then((h) => answer(async (r: BuildRequest) => previewAnswer(h, r), req))
}

async function preview(req: PreviewRequest): Promise<void> {
  switch (req.type) {
    case 'source': {
      const h = await previewHost()
      h.add(req.sid, req.src)
      for (const held = h.held(); held.length > MAX_SOURCES; ) h.drop(held.shift()!)
      return
    }
    case 'drop':
      return (await previewHost()).drop(req.sid)
    case 'build':
      if (waiting) self.postMessage({ type: 'superseded', id: waiting.id })
      waiting = req
      if (!scheduled) {
        scheduled = true
        setTimeout(run, 0)
      }
      return
    default: {
      const h = await previewHost()
      return answer(async (r: typeof req) => previewAnswer(h, r), req)
    }
  }
}

const previewTypes = new Set(['source', 'drop', 'build', 'paint', 'mask', 'plan-png', 'plan-svg', 'dtf'])

self.onmessage = (e: MessageEvent<HalftoneRequest | PreviewRequest>) => {
  const req = e.data
  if (previewTypes.has(req.type)) void preview(req as PreviewRequest)
  else void answer(handleExport, req as HalftoneRequest)
}
