// The halftone live-preview measurement shared by the Chromium and the desktop-host benchmarks: the
// artwork, the series of settings changes (what a slider posts), the storm, and the table. The page
// is the test studio (window.kp.setLive changes the live settings as the panel does); `run(js)`
// evaluates an expression in it and returns its (awaited) value.
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'

export const DEBOUNCE_MS = 150
export const ARTWORK_NAME = 'foto-2048.png'
const MARK = 'kp-halftone-pontos' // made by the stage when a new plan is first drawn

/** A 2048 × 1536 photo-like artwork (ImageMagick's seeded plasma) with a band of shirt-dark ink. */
export function artwork(dir) {
  const path = join(dir, ARTWORK_NAME)
  execFileSync('convert', ['-seed', '7', '-size', '2048x1536', 'plasma:fractal', '-blur', '0x3', '-fill', '#101012', '-draw', 'rectangle 0,1200 2048,1536', '-depth', '8', path])
  return path
}

// Runs in the page: applies `change` and resolves with the milliseconds until a plan newer than the
// one on screen is drawn, and that plan's build times in the worker (or the page).
const timedChange = (change) => `(async (change) => {
  const seen = performance.getEntriesByName(${JSON.stringify(MARK)}).length
  const t0 = performance.now()
  window.kp.setLive(change)
  for (;;) {
    const marks = performance.getEntriesByName(${JSON.stringify(MARK)})
    const m = marks[marks.length - 1]
    if (marks.length > seen) return { ms: m.startTime - t0, plan: m.detail.plan, paint: m.detail.bitmap }
    await new Promise((r) => setTimeout(r, 2))
  }
})(${JSON.stringify(change)})`

const stallStart = `(() => {
  window.__stall = { last: performance.now(), worst: 0, on: true }
  const tick = () => {
    const now = performance.now()
    window.__stall.worst = Math.max(window.__stall.worst, now - window.__stall.last)
    window.__stall.last = now
    if (window.__stall.on) requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
})()`
const stallStop = `(() => { window.__stall.on = false; return Math.max(window.__stall.worst, performance.now() - window.__stall.last) })()`

const SERIES = [
  ['níveis (seletivo)', [180, 170, 160, 175, 185, 165, 190, 155, 178, 168].map((levelWhite) => ({ levelWhite }))],
  ['linhatura (seletivo)', [30, 40, 33, 45, 36, 28, 42, 35, 38, 31].map((lpi) => ({ lpi }))],
]

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

/** With the halftone tool open and its first preview drawn: the series, then a storm of changes
 *  every 16 ms for 1.5 s with the longest frame gap and the time from its last change to the dots. */
export async function measurePreview(run) {
  await sleep(500)
  const rows = {}
  for (const [label, changes] of SERIES) {
    const times = []
    for (const c of changes) {
      times.push(await run(timedChange(c)))
      await sleep(300)
    }
    rows[label] = { ms: times.map((t) => t.ms), plan: times.map((t) => t.plan), paint: times.map((t) => t.paint) }
  }
  await run(stallStart)
  for (let i = 0; i < 94; i++) {
    await run(`window.kp.setLive({ levelWhite: ${150 + (i % 60)} })`)
    await sleep(16)
  }
  const last = (await run(timedChange({ levelWhite: 215 }))).ms
  const stall = await run(stallStop)
  return { rows, stall, last }
}

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]
const fmt = (v) => v.toFixed(0).padStart(6)

/** The table: the worker's times against the interface thread's (`kp:halftone-worker` = "off"). */
export function printPreviewTable(where, worker, page) {
  console.log(`Prévia do halftone (${where}), arte de 2048 × 1536 px a 25 cm: da mudança aos novos pontos na tela, ms`)
  console.log('                             worker: mediana   pior (sem a espera de 150)  plano pintura   página: mediana   pior   worker/página')
  for (const label of Object.keys(worker.rows)) {
    const w = worker.rows[label]
    const p = page.rows[label]
    console.log(`  ${label.padEnd(28)} ${fmt(median(w.ms))} ${fmt(Math.max(...w.ms))} (${fmt(median(w.ms) - DEBOUNCE_MS)} ${fmt(Math.max(...w.ms) - DEBOUNCE_MS)})` +
      ` ${fmt(median(w.plan))} ${fmt(median(w.paint))}           ${fmt(median(p.ms))} ${fmt(Math.max(...p.ms))}   ${(median(w.ms) / median(p.ms)).toFixed(2)}  (meta ≤ 150 ms)`)
  }
  console.log(`Tempestade de 94 mudanças a cada 16 ms: maior quadro ${fmt(worker.stall)} ms com o worker, ${fmt(page.stall)} ms na página` +
    ` (worker/página ${(worker.stall / page.stall).toFixed(2)}; meta ≤ 50 ms); última mudança até os pontos ${fmt(worker.last)} / ${fmt(page.last)} ms`)
}
