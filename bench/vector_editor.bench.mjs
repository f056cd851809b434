// The vector editor. Ratios against a named peer in the same run; nothing is asserted.
//  1. History memory (Node, the editor's own TypeScript bundled by esbuild): 200 recolourings of
//     one object each on a 60,000-object document, heap after a full collection, against the peer
//     "one array copy per step" (the same records, the object array copied at every step).
//  2. Stage frames in Chromium (the built studio, build/ui-dist): a 20,000-path SVG opened in the
//     Vetorizar tool, then zooming with the wheel and panning with a drag; every frame's interval
//     (requestAnimationFrame) and the long animation frames Chromium reports. Peer: one frame of
//     drawing every path (what redrawing the document each frame costs). Then a node drag on a
//     3000-node path: the frames while it moves. Goals: median ≤ 16,7 ms, none over 50 ms, the drag
//     repainted within one frame.
//   node bench/vector_editor.bench.mjs
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { loadavg, tmpdir } from 'node:os'
import { join } from 'node:path'
import { setFlagsFromString } from 'node:v8'
import { runInNewContext } from 'node:vm'
import { build } from 'esbuild'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { ROOT, startServer } from '../tests/e2e/support/server.mjs'

const dir = mkdtempSync(join(tmpdir(), 'kp-vector-editor-bench-'))
const ms = (x) => x.toFixed(1).replace('.', ',')
const mb = (x) => (x / 1048576).toFixed(1).replace('.', ',')

// 1. History memory.
setFlagsFromString('--expose-gc')
const gc = runInNewContext('gc')
const bundle = await build({
  stdin: { contents: "export * from './ui/vector/document'; export * from './ui/vector/history'", resolveDir: process.cwd(), loader: 'ts' },
  bundle: true, format: 'esm', write: false, platform: 'neutral',
})
const file = join(dir, 'vector.mjs')
writeFileSync(file, bundle.outputFiles[0].text)
const v = await import(file)

const N = 60000, STEPS = 200
const objects = Array.from({ length: N }, (_, i) => ({ id: `o${i + 1}`, d: `M${i % 300} ${Math.floor(i / 300)}h1v1h-1z`, fill: i % 2 ? '#000000' : '#ffffff' }))
const heap = () => (gc(), gc(), process.memoryUsage().heapUsed)
const colour = (step) => `#${(step + 1).toString(16).padStart(6, '0')}`
/** Heap bytes the steps add: measured after the first document is built, with the history alive. */
function stepBytes(first, step) {
  let h = v.startHistory(first)
  const base = heap()
  for (let i = 0; i < STEPS; i++) h = v.pushHistory(h, step(h.present, `o${1 + ((i * 7919) % N)}`, colour(i)))
  const bytes = heap() - base
  if (h.past.length !== STEPS) throw new Error('history lost steps')
  return bytes
}
const ours = { steps: stepBytes(v.documentFromJson({ width: '300', height: '200', viewBox: [0, 0, 300, 200], objects }), (d, id, c) => v.fillObjects(d, [id], c)) }
const peer = {
  steps: stepBytes({ objects }, (d, id, c) => ({ objects: d.objects.map((o) => (o.id === id ? { ...o, fill: c } : o)) })),
}
console.log(`History of ${STEPS} steps on ${N} objects (heap after collection):`)
console.log(`  ours (chunked object list):  ${mb(ours.steps)} MB for the steps, ${Math.round(ours.steps / STEPS)} bytes a step`)
console.log(`  peer (array copy per step):  ${mb(peer.steps)} MB for the steps, ${Math.round(peer.steps / STEPS)} bytes a step`)
console.log(`  ratio ours/peer: ${(ours.steps / peer.steps).toFixed(3).replace('.', ',')}`)

// 2. Stage frames.
if (!existsSync(join(ROOT, 'index.html'))) {
  console.log('\nStage frames: build/ui-dist is not built (make ui); skipped.')
} else {
  const PATHS = 20000, VB = [0, 0, 2000, 1000], RING = 3000
  const parts = []
  for (let i = 0; i < PATHS; i++) {
    const x = (i % 200) * 10, y = Math.floor(i / 200) * 10
    parts.push(`<path d="M${x + 1} ${y + 5}C${x + 1} ${y + 1} ${x + 9} ${y + 1} ${x + 9} ${y + 5}S${x + 5} ${y + 9} ${x + 1} ${y + 5}Z" fill="#${((i * 2654435761) >>> 8).toString(16).padStart(6, '0').slice(0, 6)}"/>`)
  }
  const ring = Array.from({ length: RING }, (_, k) => {
    const a = (2 * Math.PI * k) / RING
    return `${(1000 + 400 * Math.cos(a)).toFixed(2)} ${(500 + 400 * Math.sin(a)).toFixed(2)}`
  })
  parts.push(`<path d="M${ring.join('L')}Z" fill="none" stroke="#000000" stroke-width="3"/>`)
  const svg = join(dir, 'grade.svg')
  writeFileSync(svg, `<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="1000" viewBox="${VB.join(' ')}">${parts.join('')}</svg>`)

  const { server, url } = await startServer()
  const b = await launchBrowser()
  const page = b.page
  await page.goto(url)
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(svg)
  await page.locator('.rail-tool', { hasText: 'Vetorizar' }).click()
  await page.locator('.vector-counts').waitFor({ timeout: 120000 })
  await page.waitForTimeout(1500)
  const box = await page.locator('[data-testid=vector-canvas]').boundingBox()
  const k = Math.min((box.width - 64) / VB[2], (box.height - 64) / VB[3])
  const at = (x, y) => [box.x + box.width / 2 + (x - VB[2] / 2) * k, box.y + box.height / 2 + (y - VB[3] / 2) * k]

  await page.evaluate(() => {
    window.benchFrames = { on: false, last: 0, gaps: [], long: [] }
    const tick = (t) => {
      const f = window.benchFrames
      if (f.on && f.last) f.gaps.push(t - f.last)
      f.last = t
      requestAnimationFrame(tick)
    }
    requestAnimationFrame(tick)
    try {
      new PerformanceObserver((list) => {
        if (window.benchFrames.on) for (const e of list.getEntries()) window.benchFrames.long.push(e.duration)
      }).observe({ type: 'long-animation-frame', buffered: false })
    } catch {}
  })
  const record = async (body) => {
    await page.evaluate(() => Object.assign(window.benchFrames, { on: true, last: 0, gaps: [], long: [] }))
    await body()
    await page.waitForTimeout(600) // the settled view is redrawn in slices after the last event
    return page.evaluate(() => ((window.benchFrames.on = false), { gaps: window.benchFrames.gaps, long: window.benchFrames.long }))
  }
  const report = (name, r) => {
    const g = [...r.gaps].sort((a, b) => a - b)
    const median = g[Math.floor(g.length / 2)] ?? 0
    console.log(`  ${name}: ${g.length} frames, median ${ms(median)} ms, longest ${ms(g[g.length - 1] ?? 0)} ms, over 50 ms: ${g.filter((x) => x > 50).length}` +
      `, long animation frames: ${r.long.length}${r.long.length ? ` (longest ${ms(Math.max(...r.long))} ms)` : ''}`)
    return median
  }
  console.log(`\nStage frames in Chromium (${PATHS} paths + a ${RING}-node ring, stage ${Math.round(box.width)} × ${Math.round(box.height)} px, load average ${loadavg().map((x) => x.toFixed(2).replace('.', ',')).join(' / ')}):`)
  const [cx, cy] = at(1000, 500)
  await page.mouse.move(cx, cy)
  const zoomMedian = report('wheel zoom (60 steps in, 60 out)', await record(async () => {
    for (let i = 0; i < 120; i++) {
      await page.mouse.wheel(0, i < 60 ? -40 : 40)
      await page.waitForTimeout(8)
    }
  }))
  report('pan by dragging the hand tool (90 moves)', await record(async () => {
    await page.keyboard.press('h')
    await page.mouse.move(cx, cy)
    await page.mouse.down()
    for (let i = 1; i <= 90; i++) {
      await page.mouse.move(cx + 4 * i, cy + 2 * i)
      await page.waitForTimeout(8)
    }
    await page.mouse.up()
    await page.keyboard.press('v')
  }))
  await page.locator('.vector-zoom').getByRole('button', { name: 'Ajustar à tela' }).click()
  await page.waitForTimeout(800)
  const full = await page.evaluate(async (args) => {
    const c = document.createElement('canvas')
    c.width = args.w
    c.height = args.h
    const ctx = c.getContext('2d')
    const svgText = await (await fetch(args.blob)).text()
    const ds = [...svgText.matchAll(/ d="([^"]+)" fill="(#[0-9a-f]{6}|none)"/g)].map((m) => [new Path2D(m[1]), m[2]])
    const times = []
    for (let r = 0; r < 3; r++) {
      const t0 = performance.now()
      ctx.setTransform(args.k, 0, 0, args.k, 32, 32)
      for (const [p, f] of ds) {
        if (f === 'none') continue
        ctx.fillStyle = f
        ctx.fill(p)
      }
      ctx.getImageData(0, 0, 1, 1)
      times.push(performance.now() - t0)
    }
    return times.sort((a, b) => a - b)[1]
  }, { w: Math.round(box.width), h: Math.round(box.height), k, blob: await page.evaluate((t) => URL.createObjectURL(new Blob([t])), (await import('node:fs')).readFileSync(svg, 'utf8')) })
  console.log(`  peer, every path drawn in one frame: ${ms(full)} ms (ours/peer for the zoom median: ${(zoomMedian / full).toFixed(2).replace('.', ',')})`)

  // The ring: select it on its outline, nodes tool, drag node 0 outward.
  await page.mouse.click(...at(1000, 900))
  await page.mouse.click(...at(1400, 500))
  await page.keyboard.press('a')
  const [nx, ny] = at(1400, 500)
  await page.mouse.move(nx, ny)
  const drag = await record(async () => {
    await page.mouse.down()
    for (let i = 1; i <= 60; i++) {
      await page.mouse.move(nx + i, ny + i / 2)
      await page.waitForTimeout(8)
    }
    await page.mouse.up()
  })
  report(`node drag on the ${RING}-node path (60 moves)`, drag)
  const nodes = await page.locator('.vector-node-box').textContent()
  console.log(`  node box after the drag: ${nodes?.slice(0, 40)}`)
  await b.close()
  server.close()
}
rmSync(dir, { recursive: true, force: true })
