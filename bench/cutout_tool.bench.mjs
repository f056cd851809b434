// The "Remover fundo" tool. Ratios against a named peer in the same run; nothing is asserted.
//  1. Slider to repainted preview in Chromium (the built studio, build/ui-dist): a 2048 × 2048 logo on
//     white, its background removed by colour, then bursts of tolerance moves 40 ms apart; the time
//     from the last move until the stage shows the new result at half size and then at full size
//     (the 140 ms debounce included), median and worst. Peer: ImageMagick's flood fill of the same background on the same file
//     (`convert -fuzz 25% -draw "color 0,0 floodfill"`), the one-shot cost of the same removal.
//     Goal: ≤ 250 ms after the last move.
//  2. Brush frames: a 150-point erase stroke dragged across the picture; every frame's interval while
//     it is drawn, median and longest, and the time from the stroke's end until its halo tiles are
//     done. Peer: the engine's full render of the recipe (the full-size result of 1). Goal: no frame
//     over 50 ms.
//  3. History memory (Node, the tool's own TypeScript bundled by esbuild): 80 entries (colour
//     adjustments and strokes) on the heap after a full collection, and the tool's own estimate,
//     against the peer "one 2048 × 2048 alpha per entry" (keeping rendered masks instead of recipes).
//   node bench/cutout_tool.bench.mjs
import { execFileSync } from 'node:child_process'
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { setFlagsFromString } from 'node:v8'
import { runInNewContext } from 'node:vm'
import { build } from 'esbuild'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { ROOT, startServer } from '../tests/e2e/support/server.mjs'

const dir = mkdtempSync(join(tmpdir(), 'kp-cutout-tool-bench-'))
const ms = (x) => x.toFixed(1).replace('.', ',')
const mb = (x) => (x / 1048576).toFixed(2).replace('.', ',')
const ratio = (x) => x.toFixed(2).replace('.', ',')
const sorted = (a) => [...a].sort((x, y) => x - y)
const median = (a) => sorted(a)[Math.floor(a.length / 2)] ?? 0
const SIDE = 2048

// 3. History memory.
setFlagsFromString('--expose-gc')
const gc = runInNewContext('gc')
const bundle = await build({
  stdin: { contents: "export * from './ui/studio/tools/fundo/cut_history'; export * from './ui/cutout/recipe'", resolveDir: process.cwd(), loader: 'ts' },
  bundle: true, format: 'esm', write: false, platform: 'neutral',
})
const file = join(dir, 'history.mjs')
writeFileSync(file, bundle.outputFiles[0].text)
const h = await import(file)
const heap = () => (gc(), gc(), process.memoryUsage().heapUsed)
const base = heap()
let history = h.startHistory()
let recipe = h.EMPTY_RECIPE
const colour = (t) => ({ kind: 'color', hex: '#ffffff', seed: { x: 0, y: 0 }, tolerance: t, softness: 45, cleanup: 50, mode: 'connected' })
for (let i = 0; i < 79; i++) { // with "Início", 80 entries
  if (i % 2) recipe = h.replaceLastOps(recipe, recipe.ops.length ? 1 : 0, [colour(20 + (i % 60))])
  else recipe = h.appendStroke(recipe, { mode: 'erase', size: 0.05, hardness: 0.7, opacity: 1, pts: Array.from({ length: 300 }, (_, k) => (k * 37 % 1000) / 1000) })
  history = h.commitToHistory(history, recipe, `passo ${i}`, null, i * 2000)
}
const ours = heap() - base
const peer = history.entries.length * SIDE * SIDE
console.log(`History of ${history.entries.length} entries (colour adjustments and 150-point strokes):`)
console.log(`  ours: ${mb(ours)} MB on the heap, estimate ${mb(h.historyBytes(history.entries))} MB (limit 96 MB), truncated: ${history.truncated}`)
console.log(`  peer (one ${SIDE} × ${SIDE} alpha per entry): ${mb(peer)} MB`)
console.log(`  ratio ours/peer: ${(ours / peer).toFixed(4).replace('.', ',')}`)

if (!existsSync(join(ROOT, 'index.html'))) {
  console.log('\nBrowser runs: build/ui-dist is not built (make ui); skipped.')
  rmSync(dir, { recursive: true, force: true })
  process.exit(0)
}

// A 2048² logo on white: rings, blocks and text-like bars.
const logo = join(dir, 'logo-2048.png')
execFileSync('convert', [
  '-size', `${SIDE}x${SIDE}`, 'xc:white',
  '-fill', '#d02020', '-draw', 'circle 1024,900 1024,400', '-fill', 'white', '-draw', 'circle 1024,900 1024,650',
  '-fill', '#1a3c8c', '-draw', 'rectangle 300,1500 1748,1700', '-draw', 'rectangle 300,1760 1000,1820',
  logo,
])

// 1. Peer: ImageMagick's flood fill of the background.
const im = []
for (let i = 0; i < 3; i++) {
  const t = process.hrtime.bigint()
  execFileSync('convert', [logo, '-alpha', 'set', '-fuzz', '25%', '-fill', 'none', '-draw', 'color 0,0 floodfill', join(dir, 'im.png')])
  im.push(Number(process.hrtime.bigint() - t) / 1e6)
}

const { server, url } = await startServer()
const b = await launchBrowser()
const page = b.page
await page.goto(url)
const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('.empty-viewer').getByRole('button', { name: 'Remover fundo' }).click()])
await chooser.setFiles(logo)
const panel = page.locator('.fundo-panel')
await panel.getByRole('button', { name: 'Por cor' }).click()
await panel.getByRole('button', { name: 'Detectar' }).click()
await panel.locator('.fundo-preview-share').waitFor({ timeout: 60000 })
await panel.getByRole('button', { name: 'Remover fundo' }).click()
await page.waitForFunction((side) => Number(document.querySelector('.fundo-stage').dataset.width) === side, SIDE, { timeout: 60000 })

const version = () => page.evaluate(() => Number(document.querySelector('.fundo-stage').dataset.version))
/** A burst of tolerance moves; the times from the last one until the half-size preview and the
 *  full-size result are on screen. */
async function burst(values) {
  const before = await version()
  return page.evaluate(async ({ values, before, side }) => {
    const input = document.querySelector('.fundo-panel input[aria-label="Tolerância"]')
    let last = 0
    for (const v of values) {
      input.value = String(v)
      input.dispatchEvent(new Event('input', { bubbles: true }))
      last = performance.now()
      await new Promise((r) => setTimeout(r, 40))
    }
    const stage = document.querySelector('.fundo-stage')
    /** The time when the stage first shows a newer result passing `test` (null after 60 s). */
    const shown = async (test) => {
      while (!(Number(stage.dataset.version) > before && test(Number(stage.dataset.width)))) {
        if (performance.now() - last > 60000) return null
        await new Promise((r) => requestAnimationFrame(r))
      }
      await new Promise((r) => requestAnimationFrame(r)) // the frame that draws it
      return performance.now() - last
    }
    const preview = await shown(() => true)
    return { preview, full: await shown((w) => w === side) }
  }, { values, before, side: SIDE })
}
const previews = []
const fulls = []
for (let i = 0; i < 8; i++) {
  const r = await burst([20 + i, 24 + i, 28 + i, 32 + i, 22 + i])
  if (r.preview !== null) previews.push(r.preview)
  if (r.full !== null) fulls.push(r.full)
}
console.log(`\nSlider to repainted preview in Chromium (${SIDE} × ${SIDE}, 8 bursts of 5 moves 40 ms apart; ${8 - fulls.length} timed out):`)
console.log(`  ours, half-size preview: median ${ms(median(previews))} ms, worst ${ms(Math.max(...previews))} ms after the last move (goal ≤ 250 ms)`)
console.log(`  ours, full size: median ${ms(median(fulls))} ms, worst ${ms(Math.max(...fulls))} ms`)
console.log(`  peer (ImageMagick flood fill of the same background, median of 3): ${ms(median(im))} ms`)
console.log(`  ratio ours/peer (medians): preview ${ratio(median(previews) / median(im))}, full ${ratio(median(fulls) / median(im))}`)

// 2. Brush frames.
await panel.getByRole('button', { name: 'Apagar', exact: true }).click()
const box = await page.locator('.fundo-stage .zoom-canvas').boundingBox()
await page.evaluate(() => {
  window.benchFrames = { on: false, last: 0, gaps: [] }
  const tick = (t) => {
    const f = window.benchFrames
    if (f.on && f.last) f.gaps.push(t - f.last)
    f.last = t
    requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
})
const cx = box.x + box.width / 2
const cy = box.y + box.height / 2
await page.mouse.move(cx - 200, cy - 150)
// the same page idle for as long, for the machine's own frame times
await page.evaluate(() => Object.assign(window.benchFrames, { on: true, last: 0, gaps: [] }))
await page.waitForTimeout(2500)
const idle = await page.evaluate(() => ((window.benchFrames.on = false), window.benchFrames.gaps))
await page.evaluate(() => Object.assign(window.benchFrames, { on: true, last: 0, gaps: [] }))
await page.mouse.down()
for (let i = 1; i <= 150; i++) {
  await page.mouse.move(cx - 200 + (i * 400) / 150, cy - 150 + 120 * Math.sin(i / 12))
  await page.waitForTimeout(8)
}
const gaps = await page.evaluate(() => ((window.benchFrames.on = false), window.benchFrames.gaps))
const upAt = Date.now()
await page.mouse.up()
await page.mouse.move(2, 2)
await page.waitForFunction(() => document.querySelector('.fundo-stage').dataset.halo === '0', null, { timeout: 60000 })
const settled = Date.now() - upAt
const live = await page.evaluate(() => document.querySelector('.fundo-stage').dataset.live === '1')
console.log(`\nBrush frames in Chromium (a 150-point erase stroke on ${SIDE} × ${SIDE}, painted ${live ? 'live' : 'by a full render'}):`)
console.log(`  ours: ${gaps.length} frames, median ${ms(median(gaps))} ms, longest ${ms(Math.max(...gaps))} ms, over 50 ms: ${gaps.filter((x) => x > 50).length}`)
console.log(`  the page idle for 2,5 s: ${idle.length} frames, median ${ms(median(idle))} ms, longest ${ms(Math.max(...idle))} ms, over 50 ms: ${idle.filter((x) => x > 50).length}`)
console.log(`  ours, stroke end to halo tiles done: ${ms(settled)} ms`)
console.log(`  peer (full render of the recipe, median of 1): ${ms(median(fulls))} ms`)
console.log(`  ratio longest frame / full render: ${ratio(Math.max(...gaps) / median(fulls))}`)

await b.close()
server.close()
rmSync(dir, { recursive: true, force: true })
