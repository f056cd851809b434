/// <reference lib="webworker" />
// The enhancement worker ("melhorar-imagem"): the engine's denoising of a picture, off the page.
import { enhancePicture } from '../cutout/cutout_engine'
import { loadEngine } from '../engine/module'
import type { MelhorarReply, MelhorarRequest } from './melhorar_protocol'
import { serveRequests } from './serve'

serveRequests<MelhorarRequest>(async (req): Promise<[MelhorarReply, Transferable[]]> => {
  const m = await loadEngine()
  const out = enhancePicture(m, { width: req.width, height: req.height, data: new Uint8Array(req.rgba) }, req.enhance)
  const rgba = out.buffer.slice(out.byteOffset, out.byteOffset + out.byteLength) as ArrayBuffer
  return [{ type: 'done', id: req.id, rgba }, [rgba]]
})
