// The cut-out's engine calls on their own in the browser: the "Melhorar imagem" client with its real
// worker against the same engine call in the page, and the refined matte of a drawn picture in the
// page and in a worker.
import { enhanceClient } from '../../../ui/cutout/enhance_client'
import { enhancePicture } from '../../../ui/cutout/cutout_engine'
import { loadEngine } from '../../../ui/engine/module'
import { digest, drawn, matteDigests } from './cutout_scene'

async function enhanceInPage(w: number, h: number, denoise: number) {
  const { image } = drawn(w, h)
  return digest(enhancePicture(await loadEngine(), image, { denoise, contrast: true }))
}

/** The matte's digests computed in a worker of its own. */
function matteInWorker(w: number, h: number): Promise<unknown> {
  const worker = new Worker(new URL('./matte_worker.ts', import.meta.url), { type: 'module' })
  return new Promise((resolve, reject) => {
    worker.onmessage = (e) => (worker.terminate(), resolve(e.data))
    worker.onerror = (e) => (worker.terminate(), reject(new Error(e.message)))
    worker.postMessage({ w, h })
  })
}

Object.assign(window, { cut: { drawn, digest, matteDigests, matteInWorker, enhanceInPage, enhanceClient } })
