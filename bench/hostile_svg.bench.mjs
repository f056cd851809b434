// Hostile SVG files opened in the built studio in Chromium: the nested <use> bomb and a file of a
// million tiny paths (25 MB). For each: the time until the artwork shows, the longest stall of the
// page's thread (the largest gap between animation frames) and the peak memory of Chromium's
// processes together (resident set, sampled every 50 ms). The peer is a plain 300 × 200 PNG opened
// the same way in the same run. The desktop host's half is hostile_svg_host.bench.mjs.
import { execFileSync } from 'node:child_process'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { startServer } from '../tests/e2e/support/server.mjs'
import { hostileCases, peakSampler, printTable, startStallProbe, stopStallProbe } from './hostile_svg_cases.mjs'

const { server, url } = await startServer()
const b = await launchBrowser()
const browserPid = Number(execFileSync('pgrep', ['-n', '-f', 'kp-chromium-']).toString().trim().split('\n')[0])
const panel = () => b.page.locator('.image-panel')

async function open(c) {
  await b.page.goto(url)
  await b.page.locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).waitFor()
  await b.page.evaluate(startStallProbe)
  const memory = peakSampler(browserPid)
  const start = performance.now()
  const [chooser] = await Promise.all([b.page.waitForEvent('filechooser'), panel().getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(c.path)
  await panel().getByText(`${c.size} · fica no seu navegador; nada é enviado.`).waitFor({ timeout: 180_000 })
  const ms = performance.now() - start
  const peak = memory.stop()
  const stall = await b.page.evaluate(stopStallProbe)
  return { c, ms, stall, peak }
}

const rows = []
for (const c of hostileCases()) rows.push(await open(c))
printTable('pico Chromium MiB', rows)
await b.close()
server.close()
