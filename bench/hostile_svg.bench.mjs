// Hostile SVG files opened in the built studio in Chromium: the nested <use> bomb and a file of a
// million tiny paths (25 MB). For each: the time until the artwork shows, the longest stall of the
// page's thread (the largest gap between animation frames) and the peak memory of Chromium's
// processes together (resident set, sampled every 50 ms). The peer is a plain 300 × 200 PNG opened
// the same way in the same run.
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { drawn, writeFixture } from '../tests/e2e/support/fixtures.mjs'
import { startServer } from '../tests/e2e/support/server.mjs'
import { millionPaths, useBomb } from '../tests/e2e/support/hostile_svgs.mjs'

// Resident memory of `pid` and all its descendants, in MiB.
function treeRssMiB(pid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).toString().trim().split('\n').map((l) => l.trim().split(/\s+/).map(Number))
  const children = new Map()
  for (const [p, pp] of rows) children.set(pp, [...(children.get(pp) ?? []), p])
  const rss = new Map(rows.map(([p, , r]) => [p, r]))
  let total = 0
  for (const stack = [pid]; stack.length; ) {
    const p = stack.pop()
    total += rss.get(p) ?? 0
    stack.push(...(children.get(p) ?? []))
  }
  return total / 1024
}

const { server, url } = await startServer()
const b = await launchBrowser()
const browserPid = Number(execFileSync('pgrep', ['-n', '-f', 'kp-chromium-']).toString().trim().split('\n')[0])
const panel = () => b.page.locator('.image-panel')

async function open(path, sizeText) {
  await b.page.goto(url)
  await b.page.locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).waitFor()
  await b.page.evaluate(() => {
    window.__stall = { last: performance.now(), worst: 0, on: true }
    const tick = () => {
      const now = performance.now()
      window.__stall.worst = Math.max(window.__stall.worst, now - window.__stall.last)
      window.__stall.last = now
      if (window.__stall.on) requestAnimationFrame(tick)
    }
    requestAnimationFrame(tick)
  })
  let peak = treeRssMiB(browserPid)
  const sampler = setInterval(() => (peak = Math.max(peak, treeRssMiB(browserPid))), 50)
  const start = performance.now()
  const [chooser] = await Promise.all([b.page.waitForEvent('filechooser'), panel().getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(path)
  await panel().getByText(`${sizeText} · fica no seu navegador; nada é enviado.`).waitFor({ timeout: 180_000 })
  const ms = performance.now() - start
  clearInterval(sampler)
  const stall = await b.page.evaluate(() => ((window.__stall.on = false), window.__stall.worst))
  return { ms, stall, peak }
}

const cases = [
  ['PNG 300 × 200 (par)', drawn('par.png'), '300 × 200 px'],
  ['bomba <use> (40 níveis)', writeFixture('bomba-use.svg', useBomb()), '100 × 100 px'],
  ['um milhão de caminhos', writeFixture('um-milhao.svg', millionPaths()), '1000 × 1000 px'],
]
console.log('entrada                       MB   abrir ms  maior bloqueio ms  pico Chromium MiB')
for (const [name, path, size] of cases) {
  const r = await open(path, size)
  const mb = (readFileSync(path).length / 1e6).toFixed(1)
  console.log(`${name.padEnd(28)} ${mb.padStart(5)} ${r.ms.toFixed(0).padStart(10)} ${r.stall.toFixed(0).padStart(18)} ${r.peak.toFixed(0).padStart(18)}`)
}
await b.close()
server.close()
