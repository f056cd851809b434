// The halftone's live preview in Chromium on a 2048 × 1536 photo-like artwork (ImageMagick's seeded
// plasma, 25 cm wide), with the plan worker against the same preview computed on the interface thread
// (`kp:halftone-worker` = "off") in the same run. For each: the time from a settings change (what a
// slider posts) to the new dots drawn on the stage, for level changes of the selective default and
// for screen-ruling changes, median and worst, with and without the 150 ms debounce; and the longest
// gap between the page's animation frames during a storm of changes every 16 ms for 1.5 s.
//   node bench/halftone_preview.bench.mjs
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { startHarness } from '../tests/e2e/support/harness.mjs'
import { startStallProbe, stopStallProbe } from './hostile_svg_cases.mjs'

export const DEBOUNCE_MS = 150
const MARK = 'kp-halftone-pontos'

export function artwork(dir) {
  const path = join(dir, 'foto-2048.png')
  execFileSync('convert', ['-seed', '7', '-size', '2048x1536', 'plasma:fractal', '-blur', '0x3', '-fill', '#101012', '-draw', 'rectangle 0,1200 2048,1536', '-depth', '8', path])
  return path
}

/** Runs in the page: applies `change` (a settings patch) through `apply` and resolves with the
 *  milliseconds until a plan newer than the one on screen is drawn, and that plan's build times. */
export const timedChangeSource = `async (apply, change, mark) => {
  const seen = performance.getEntriesByName(mark).length
  const t0 = performance.now()
  apply(change)
  for (;;) {
    const marks = performance.getEntriesByName(mark)
    const m = marks[marks.length - 1]
    if (marks.length > seen) return { ms: m.startTime - t0, plan: m.detail.plan, paint: m.detail.bitmap }
    await new Promise((r) => setTimeout(r, 2))
  }
}`

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]
const fmt = (v) => v.toFixed(0).padStart(6)

async function measure(url, file, worker) {
  const b = await launchBrowser() // a fresh profile: no session brought back
  try {
    return await measureIn(b.page, url, file, worker)
  } finally {
    await b.close()
  }
}

async function measureIn(page, url, file, worker) {
  await page.goto(url)
  if (!worker) {
    await page.evaluate(() => localStorage.setItem('kp:halftone-worker', 'off'))
    await page.reload()
  }
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(file)
  await page.locator('.image-name', { hasText: 'foto-2048.png' }).waitFor({ timeout: 180_000 })
  await page.locator('.rail-tool', { hasText: 'Halftone' }).click()
  await page.locator('.status-right', { hasText: 'Pronto' }).waitFor({ timeout: 120_000 })
  await page.waitForTimeout(500)
  const timed = (change) =>
    page.evaluate(`(${timedChangeSource})((c) => window.kp.setLive(c), ${JSON.stringify(change)}, ${JSON.stringify(MARK)})`)
  const rows = {}
  for (const [label, changes] of [
    ['níveis (seletivo)', [180, 170, 160, 175, 185, 165, 190, 155, 178, 168].map((levelWhite) => ({ levelWhite }))],
    ['linhatura (seletivo)', [30, 40, 33, 45, 36, 28, 42, 35, 38, 31].map((lpi) => ({ lpi }))],
  ]) {
    const times = []
    for (const c of changes) {
      times.push(await timed(c))
      await page.waitForTimeout(300)
    }
    rows[label] = { ms: times.map((t) => t.ms), plan: times.map((t) => t.plan), paint: times.map((t) => t.paint) }
  }
  await page.evaluate(`(${startStallProbe})()`)
  for (let i = 0; i < 94; i++) {
    await page.evaluate((v) => window.kp.setLive({ levelWhite: v }), 150 + (i % 60))
    await page.waitForTimeout(16)
  }
  const last = (await timed({ levelWhite: 215 })).ms
  const stall = await page.evaluate(`(${stopStallProbe})()`)
  return { rows, stall, last }
}

const dir = mkdtempSync(join(tmpdir(), 'kp-halftone-preview-bench-'))
const { server, url } = await startHarness()
try {
  const file = artwork(dir)
  const results = { worker: await measure(url, file, true), page: await measure(url, file, false) }
  console.log('Prévia do halftone no Chromium, arte de 2048 × 1536 px (25 cm): da mudança aos novos pontos na tela, ms')
  console.log('                             worker: mediana   pior (sem a espera de 150)  plano pintura   página: mediana   pior   worker/página')
  for (const label of Object.keys(results.worker.rows)) {
    const w = results.worker.rows[label]
    const p = results.page.rows[label]
    console.log(`  ${label.padEnd(28)} ${fmt(median(w.ms))} ${fmt(Math.max(...w.ms))} (${fmt(median(w.ms) - DEBOUNCE_MS)} ${fmt(Math.max(...w.ms) - DEBOUNCE_MS)})` +
      ` ${fmt(median(w.plan))} ${fmt(median(w.paint))}           ${fmt(median(p.ms))} ${fmt(Math.max(...p.ms))}   ${(median(w.ms) / median(p.ms)).toFixed(2)}  (meta ≤ 150 ms)`)
  }
  console.log(`Tempestade de 94 mudanças a cada 16 ms: maior quadro ${fmt(results.worker.stall)} ms com o worker, ${fmt(results.page.stall)} ms na página` +
    ` (worker/página ${(results.worker.stall / results.page.stall).toFixed(2)}; meta ≤ 50 ms); última mudança até os pontos ${fmt(results.worker.last)} / ${fmt(results.page.last)} ms`)
} finally {
  server.close()
  rmSync(dir, { recursive: true, force: true })
}
