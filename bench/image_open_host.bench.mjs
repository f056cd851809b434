// Opening a file in the studio in the desktop host window (the test host under Xvfb) against the same
// studio in Chromium, file by file, in the same run: the time from the open button until the image
// panel names the file with its size (decode in the image worker, reduction, pyramid, the panel
// drawn). Each side opens each file three times in one fresh window once the studio has settled; the
// median counts. A second peer, inside the host: the web view's own decode of the same file in a
// worker (createImageBitmap at full size and one canvas draw), the floor of any path through WebKit.
// Needs the test host built with the current interface (make native). The machine's load average at
// the start and the end is printed with the table: on a shared machine it tells how much to trust it.
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { loadavg } from 'node:os'
import { basename } from 'node:path'
import { startHost } from '../tests/e2e/host_harness.mjs'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { dir } from '../tests/e2e/support/fixtures.mjs'
import { startServer } from '../tests/e2e/support/server.mjs'

const RUNS = 3
const files = [
  { path: `${dir}/bench-300x200.png`, make: ['-size', '300x200', 'plasma:'], size: '300 × 200 px', type: 'image/png' },
  { path: `${dir}/bench-2560x1600.jpg`, make: ['-size', '2560x1600', 'plasma:', '-quality', '90'], size: '2560 × 1600 px', type: 'image/jpeg' },
  { path: `${dir}/bench-6000x4000.jpg`, make: ['-size', '6000x4000', 'plasma:', '-quality', '90'], size: '6000 × 4000 px', type: 'image/jpeg' },
]
for (const f of files) execFileSync('convert', [...f.make, f.path])

// Runs in the page: opens `files` (base64) one after another through the studio's open button, the
// file input receiving each as the system chooser would hand it over; returns the times in ms.
const openAll = (list, runs) => `
  const list = ${JSON.stringify(list)}
  const out = []
  const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1]
  for (const f of list) {
    const bytes = Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))
    const times = []
    for (let i = 0; i < ${runs}; i++) {
      const name = i + '-' + f.name // a name of its own: the panel shows it only once this open is done
      const file = new File([bytes], name, { type: f.type })
      const click = HTMLInputElement.prototype.click
      HTMLInputElement.prototype.click = function () {
        if (this.type !== 'file') return click.call(this)
        HTMLInputElement.prototype.click = click
        const files = new DataTransfer()
        files.items.add(file)
        this.files = files.files
        this.dispatchEvent(new Event('change'))
      }
      const shown = () => document.querySelector('.image-name')?.textContent === name && document.querySelector('.image-size')?.textContent.startsWith(f.size)
      const start = performance.now()
      document.querySelector('.image-panel button.primary').click()
      while (!shown()) await new Promise((r) => setTimeout(r, 5))
      times.push(performance.now() - start)
      // leave the new tab so the next open starts from the same place
      const tabs = document.querySelectorAll('.tab .tab-close')
      tabs[tabs.length - 1]?.click()
      await new Promise((r) => setTimeout(r, 400))
    }
    out.push(median(times))
  }
  return out`

// Runs in the page: the web view's own decode of each file in a worker, median of `runs`.
const peerAll = (list, runs) => `
  const list = ${JSON.stringify(list)}
  const src = 'onmessage = async (e) => { const t = performance.now(); const b = await createImageBitmap(e.data); const c = new OffscreenCanvas(b.width, b.height); const x = c.getContext("2d", { willReadFrequently: true }); x.drawImage(b, 0, 0); x.getImageData(0, 0, 1, 1); b.close(); postMessage(performance.now() - t) }'
  const w = new Worker(URL.createObjectURL(new Blob([src], { type: 'text/javascript' })))
  const out = []
  for (const f of list) {
    const file = new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name, { type: f.type })
    const times = []
    for (let i = 0; i < ${runs}; i++) times.push(await new Promise((ok) => { w.onmessage = (e) => ok(e.data); w.postMessage(file) }))
    out.push(times.sort((a, b) => a - b)[times.length >> 1])
  }
  w.terminate()
  return out`

const list = files.map((f) => ({ name: basename(f.path), size: f.size, type: f.type, b64: readFileSync(f.path).toString('base64') }))
const settled = "document.querySelector('.image-panel button.primary') !== null"

const loadBefore = loadavg()[0]
const host = await startHost({ ready: settled })
await new Promise((r) => setTimeout(r, 8000)) // the engine compiled and the sample drawn
const hostMs = await host.eval(openAll(list, RUNS))
const peerMs = await host.eval(peerAll(list, RUNS))
await host.stop()

const { server, url } = await startServer()
const b = await launchBrowser()
await b.page.goto(url)
await b.page.waitForFunction(settled)
await new Promise((r) => setTimeout(r, 4000))
const chromiumMs = await b.page.evaluate(`(async () => { ${openAll(list, RUNS)} })()`)
await b.close()
server.close()

console.log(`load average ${loadBefore.toFixed(1)} at the start, ${loadavg()[0].toFixed(1)} at the end (2 cores: times above ~2 are inflated)`)
console.log('opening a file in the studio: desktop window vs Chromium (goal ≤ 1.3×) and vs the web view\'s own decode (goal ≤ 1.5× on the 6000 × 4000 JPEG)')
console.log('file                     janela ms  Chromium ms  janela/Chromium  decodificação própria ms  janela/própria')
files.forEach((f, i) => {
  const cols = [basename(f.path).padEnd(24), hostMs[i].toFixed(0).padStart(9), chromiumMs[i].toFixed(0).padStart(12),
    `${(hostMs[i] / chromiumMs[i]).toFixed(2)}×`.padStart(16), peerMs[i].toFixed(0).padStart(25), `${(hostMs[i] / peerMs[i]).toFixed(2)}×`.padStart(15)]
  console.log(cols.join(' '))
})
