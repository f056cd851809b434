// The halftone live-preview measurement shared by the Chromium and the desktop-host benchmarks: the
// artwork, the series of settings changes (what a slider posts), the storm, and the table. The page
// is the test studio (window.kp.setLive changes the live settings as the panel does); `run(js)`
// evaluates an expression in it and returns its (awaited) value.
import { execFileSync } from 'node:child_process'
import { loadavg } from 'node:os'
import { join } from 'node:path'

export const ARTWORK_NAME = 'foto-2048.png'
const MARK = 'kp-halftone-pontos' // made by the stage when a new plan is first drawn

/** A 2048 × 1536 photo-like artwork (ImageMagick's seeded plasma) with a band of shirt-dark ink. */
export function artwork(dir) {
  const path = join(dir, ARTWORK_NAME)
  execFileSync('convert', ['-seed', '7', '-size', '2048x1536', 'plasma:fractal', '-blur', '0x3', '-fill', '#101012', '-draw', 'rectangle 0,1200 2048,1536', '-depth', '8', path])
  return path
}

// Runs in the page: applies `change` and resolves with the milliseconds until a plan newer than the
// one on screen is drawn, and that plan's build times in the worker (or the page). The mark is
// awaited with an observer: polling the page's thread would take time from the worker's.
const timedChange = (change) => `(async (change) => {
  const seen = performance.getEntriesByName(${JSON.stringify(MARK)}).length
  const drawn = new Promise((resolve) => {
    const o = new PerformanceObserver(() => {
      const marks = performance.getEntriesByName(${JSON.stringify(MARK)})
      if (marks.length > seen) {
        o.disconnect()
        resolve(marks[marks.length - 1])
      }
    })
    o.observe({ type: 'mark' })
  })
  const t0 = performance.now()
  window.kp.setLive(change)
  const m = await drawn
  return { ms: m.startTime - t0, plan: m.detail.plan, paint: m.detail.bitmap, painted: m.detail.painted }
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
const view = (name) => `[...document.querySelectorAll('.halftone-bar button')].find((b) => b.textContent === ${JSON.stringify(name)}).click()`

/** With the halftone tool open and its first preview drawn: the series (each change made at rest, so
 *  it waits the 20 ms of a first change), the levels again in "Pontos reais" at print size, then a storm of changes every 16 ms for 1.5 s with the
 *  longest frame gap and the time from its last change (which waits 150 ms) to the dots. */
export async function measurePreview(run) {
  await sleep(500)
  const rows = {}
  const series = async (label, changes) => {
    const times = []
    for (const c of changes) {
      times.push(await run(timedChange(c)))
      await sleep(300)
    }
    rows[label] = { ms: times.map((t) => t.ms), plan: times.map((t) => t.plan), paint: times.map((t) => t.paint), painted: times.at(-1).painted }
  }
  for (const [label, changes] of SERIES) await series(label, changes)
  // Zoomed in to print size, where the stage shows the exact dots of the window in view.
  await run(view('Pontos reais'))
  await sleep(1500)
  await series(`${SERIES[0][0]}, 1:1`, SERIES[0][1])
  await run(view('Resultado'))
  await sleep(1500)
  await run(stallStart)
  for (let i = 0; i < 94; i++) {
    await run(`window.kp.setLive({ levelWhite: ${150 + (i % 60)} })`)
    await sleep(16)
  }
  const last = (await run(timedChange({ levelWhite: 215 }))).ms
  const stall = await run(stallStop)
  return { rows, stall, last, load: loadavg()[0] }
}

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]
const fmt = (v) => v.toFixed(0).padStart(6)

/** The table: the worker's times against the interface thread's (`kp:halftone-worker` = "off"). */
export function printPreviewTable(where, worker, page) {
  console.log(`Prévia do halftone (${where}), arte de 2048 × 1536 px a 25 cm: da mudança aos novos pontos na tela, ms` +
    ` (carga da máquina ${worker.load.toFixed(1)} / ${page.load.toFixed(1)})`)
  console.log('                             worker: mediana   pior   plano pintura (pixels)        página: mediana   pior  plano pintura   worker/página')
  for (const label of Object.keys(worker.rows)) {
    const w = worker.rows[label]
    const p = page.rows[label]
    console.log(`  ${label.padEnd(28)} ${fmt(median(w.ms))} ${fmt(Math.max(...w.ms))} ${fmt(median(w.plan))} ${fmt(median(w.paint))} (${w.painted.padEnd(11)})` +
      `        ${fmt(median(p.ms))} ${fmt(Math.max(...p.ms))} ${fmt(median(p.plan))} ${fmt(median(p.paint))}   ${(median(w.ms) / median(p.ms)).toFixed(2)}  (meta ≤ 150 ms)`)
  }
  console.log(`Tempestade de 94 mudanças a cada 16 ms: maior quadro ${fmt(worker.stall)} ms com o worker, ${fmt(page.stall)} ms na página` +
    ` (worker/página ${(worker.stall / page.stall).toFixed(2)}; meta ≤ 50 ms); última mudança (espera de 150 ms) até os pontos ${fmt(worker.last)} / ${fmt(page.last)} ms`)
}
