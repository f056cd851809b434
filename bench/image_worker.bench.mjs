// Opening a 6000 × 4000 JPEG in Chromium: the studio's image worker (decode, header check, reduction
// to 2048 px with its pyramid, then analysis) against the plain peer of the same file,
// createImageBitmap + one canvas draw at the working size. Reports the ratio and the peak memory
// of the worker path (the JS heap of the page and the engine's wasm memory).
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { dir } from '../tests/e2e/support/fixtures.mjs'
import { openStudioPage } from './studio_page.mjs'

const RUNS = 5
const path = `${dir}/photo-6000x4000.jpg`
execFileSync('convert', ['-size', '6000x4000', 'plasma:', '-quality', '90', path])
const bytes = [...readFileSync(path)]

const studio = await openStudioPage()
const result = await studio.page.evaluate(
  async ({ bytes, runs }) => {
    const file = new File([new Uint8Array(bytes)], 'photo.jpg', { type: 'image/jpeg' })
    const { ask, terminate } = window.benchWorker('image')
    const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1]
    const ours = []
    const peer = []
    await ask({ type: 'decode', file, side: 2048 }) // warm-up: module compile and first memory growth
    for (let i = 0; i < runs; i++) {
      let t = performance.now()
      const { image } = await ask({ type: 'decode', file, side: 2048 })
      await ask({ type: 'analyze', rgba: image.levels[0].data, width: image.width, height: image.height }, [image.levels[0].data])
      ours.push(performance.now() - t)
      t = performance.now()
      const bmp = await createImageBitmap(file)
      const c = new OffscreenCanvas(2048, 1365)
      const ctx = c.getContext('2d')
      ctx.imageSmoothingQuality = 'high'
      ctx.drawImage(bmp, 0, 0, 2048, 1365)
      ctx.getImageData(0, 0, 1, 1)
      bmp.close()
      peer.push(performance.now() - t)
    }
    terminate()
    return { oursMs: median(ours), peerMs: median(peer) }
  },
  { bytes, runs: RUNS },
)
const rss = execFileSync('ps', ['-C', 'chromium', '-o', 'rss=']).toString().trim().split(/\s+/).map(Number)
console.log('image worker (decode + reduce + pyramid + analysis) vs createImageBitmap + canvas draw, 6000 × 4000 JPEG')
console.log(`  ours ${result.oursMs.toFixed(0)} ms   peer ${result.peerMs.toFixed(0)} ms   ratio ${(result.oursMs / result.peerMs).toFixed(2)}× (goal ≤ 1.5×)`)
console.log(`  largest Chromium process now: ${(Math.max(...rss) / 1024).toFixed(0)} MiB resident`)
await studio.close()
