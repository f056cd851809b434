// The print PNG of an artwork without halftone in Chromium: the studio's halftone worker (plan of
// the artwork, painted band by band at print size and encoded with its DPI) against the browser's
// own path for the same file, one high-quality canvas draw at print size + convertToBlob('image/png').
// Art: a 4096 × 2731 analysis raster (as the export re-reads a large file) printed 25 cm wide at
// 300 and 600 DPI (the latter lowered to the 16-megapixel budget).
import { openStudioPage } from './studio_page.mjs'

const RUNS = 3
const studio = await openStudioPage()
const rows = await studio.page.evaluate(
  async ({ runs }) => {
    // A smooth colour field with a transparent margin and hard-edged shapes, like a customer's logo.
    const [W, H] = [4096, 2731]
    const art = new OffscreenCanvas(W, H)
    const g = art.getContext('2d')
    const grad = g.createLinearGradient(0, 0, W, H)
    grad.addColorStop(0, '#d33')
    grad.addColorStop(1, '#246')
    g.fillStyle = grad
    g.beginPath()
    g.ellipse(W / 2, H / 2, W * 0.45, H * 0.45, 0, 0, Math.PI * 2)
    g.fill()
    g.fillStyle = '#f2b632'
    for (let i = 0; i < 40; i++) g.fillRect((i * 97) % W, (i * 61) % H, 180, 120)
    const rgba = g.getImageData(0, 0, W, H).data
    const bitmap = await createImageBitmap(art)

    const { ask, terminate } = window.benchWorker('halftone')
    const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1]
    const heightCm = (25 * H) / W
    const settings = JSON.stringify({ widthCm: 25, processing: 'original' })
    const source = () => ({ width: 2048, height: 1366, data: new Uint8Array(2048 * 1366 * 4).buffer })
    const out = []
    for (const dpi of [300, 600]) {
      const ours = []
      const peer = []
      let size = null
      let bytes = [0, 0]
      for (let i = 0; i <= runs; i++) {
        const analysis = { width: W, height: H, data: rgba.slice().buffer }
        let t = performance.now()
        const r = await ask({ type: 'print-png', dpi, source: source(), analysis, settings, heightCm }, [analysis.data])
        if (i) ours.push(performance.now() - t) // the first run compiles the module
        size = r.size
        bytes[0] = r.png.byteLength
        t = performance.now()
        const c = new OffscreenCanvas(size.widthPx, size.heightPx)
        const ctx = c.getContext('2d')
        ctx.imageSmoothingQuality = 'high'
        ctx.drawImage(bitmap, 0, 0, size.widthPx, size.heightPx)
        const blob = await c.convertToBlob({ type: 'image/png' })
        if (i) peer.push(performance.now() - t)
        bytes[1] = blob.size
      }
      out.push({ dpi, size, oursMs: median(ours), peerMs: median(peer), bytes })
    }
    terminate()
    return out
  },
  { runs: RUNS },
)
console.log('print PNG without halftone (worker: plan + band painting + our encoder + DPI) vs canvas draw + convertToBlob, 25 cm wide')
for (const r of rows) {
  console.log(
    `  ${r.dpi} DPI → ${r.size.widthPx} × ${r.size.heightPx} px at ${r.size.dpi} DPI: ours ${r.oursMs.toFixed(0)} ms, ${(r.bytes[0] / 1e6).toFixed(1)} MB` +
      `   peer ${r.peerMs.toFixed(0)} ms, ${(r.bytes[1] / 1e6).toFixed(1)} MB   ratio ${(r.oursMs / r.peerMs).toFixed(2)}×`,
  )
}
await studio.close()
