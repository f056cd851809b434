/// <reference lib="webworker" />
// The cut-out worker ("recorte"): renders the removal tool's recipes on its resident picture and makes
// the background-free PNG of an export. Created on the first request and kept; cancelling terminates it.
import { assertNever } from '../engine/assert_never'
import { loadEngine } from '../engine/module'
import { borderOfResident, cutoutPng, openResident, previewResident, renderOnce, renderRectsResident, renderResident } from '../cutout/cut_session'
import type { RecorteReply, RecorteRequest } from './recorte_protocol'
import { serveRequests } from './serve'

const own = (b: Uint8Array | Uint8ClampedArray): ArrayBuffer =>
  b.byteOffset === 0 && b.byteLength === b.buffer.byteLength ? (b.buffer as ArrayBuffer) : (b.slice().buffer as ArrayBuffer)

async function handle(req: RecorteRequest): Promise<[RecorteReply, Transferable[]]> {
  const m = await loadEngine()
  switch (req.type) {
    case 'open':
      openResident(m, req.key, { width: req.width, height: req.height, data: new Uint8Array(req.rgba) })
      return [{ type: 'opened', id: req.id }, []]
    case 'render': {
      const rgba = own(renderResident(m, req.key, req.call))
      return [{ type: 'rendered', id: req.id, rgba }, [rgba]]
    }
    case 'rects': {
      const rgba = own(renderRectsResident(m, req.key, req.call, req.rects))
      return [{ type: 'rects', id: req.id, rgba }, [rgba]]
    }
    case 'preview': {
      const { share, mask } = previewResident(m, req.key, req.call)
      const bytes = own(mask)
      return [{ type: 'preview', id: req.id, share, mask: bytes }, [bytes]]
    }
    case 'border':
      return [{ type: 'border', id: req.id, border: borderOfResident(m, req.key) }, []]
    case 'once': {
      const rgba = own(renderOnce(m, { width: req.width, height: req.height, data: new Uint8Array(req.rgba) }, req.frame, req.call))
      return [{ type: 'once', id: req.id, rgba }, [rgba]]
    }
    case 'png': {
      const png = own(cutoutPng(m, { width: req.width, height: req.height, data: new Uint8Array(req.rgba) }, req.frame, req.call))
      return [{ type: 'png', id: req.id, png }, [png]]
    }
    default:
      return assertNever(req)
  }
}

serveRequests(handle)
