// The halftone preview's worker client and its page host on their own, on a drawn source (a radial
// ramp to black with a flat blue block), so that a test compares what the worker and the page compute.
import { buildInPage, pageMask, pagePng, pageSvg, pageWindow, previewWorkerClient } from '../../../ui/halftone/preview_client'
import type { PreviewSource } from '../../../ui/workers/halftone_protocol'
import { defaultHalftoneSettings } from '../../../ui/halftone/settings'

function drawnSource(side: number): PreviewSource {
  const w = side
  const h = Math.round(side * 0.75)
  const px = new Uint8ClampedArray(w * h * 4)
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4
      const t = Math.min(1, Math.hypot(x - w / 2, y - h / 2) / (w / 2))
      const block = x > w * 0.1 && x < w * 0.3 && y > h * 0.1 && y < h * 0.3
      px[i] = block ? 35 : Math.round(250 * (1 - t))
      px[i + 1] = block ? 70 : Math.round(200 * (1 - t))
      px[i + 2] = block ? 200 : Math.round(220 * (1 - t))
      px[i + 3] = 255
    }
  return { raster: { width: w, height: h, data: px.buffer }, removeBg: false, tolerance: 18 }
}

const halftoneWorker = () => new Worker(new URL('../../../ui/workers/halftone.worker.ts', import.meta.url), { type: 'module' })
const newClient = () => previewWorkerClient(halftoneWorker)
/** A client whose worker `observe` listens to as well; `broken()` true makes a worker whose script is missing. */
const previewWorkerClientFor = (observe: (w: Worker) => void, broken = () => false) =>
  previewWorkerClient(() => {
    const w = broken() ? new Worker(new URL('./nao-existe.js', location.href), { type: 'module' }) : halftoneWorker()
    observe(w)
    return w
  })

/** SHA-256 of bytes, hex. */
async function digest(data: ArrayBuffer): Promise<string> {
  const h = new Uint8Array(await crypto.subtle.digest('SHA-256', data))
  return [...h].map((b) => b.toString(16).padStart(2, '0')).join('')
}

Object.assign(window, {
  ht: { drawnSource, newClient, previewWorkerClientFor, buildInPage, pageWindow, pageMask, pagePng, pageSvg, digest, settings: (over: object) => JSON.stringify({ ...defaultHalftoneSettings, ...over }) },
})
