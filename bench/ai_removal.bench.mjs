// The automatic background removal with the installed ISNet models (`make models`), in Chromium
// through the studio's own inference worker and run, against the raw model output as the peer: on
// composites with known alpha (objects drawn here on a transparent canvas, pasted on a wood photo
// from Debian's gnome-backgrounds when installed, a plasma texture and a studio backdrop), the IoU
// of alpha ≥ 128 and the mean absolute alpha error of the raw mask (stretched to the picture) and of
// the run's rendered result (refinement included); the time of each run and the page's longest
// frame while it ran, against the longest frame of the same page idle for 10 s (the machine's floor). Results are written as PNGs over grey to build/bench-ai/ for looking at.
//   node bench/ai_removal.bench.mjs [light|standard|both] [object/background,…]
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { buildPages } from '../tests/e2e/support/harness.mjs'
import { startServer } from '../tests/e2e/support/server.mjs'
import { serveModel } from './model_route.mjs'

const root = fileURLToPath(new URL('..', import.meta.url))
const modelsDir = join(root, 'models')
const out = join(root, 'build/bench-ai')
const replay = process.argv.includes('--replay')
const args = process.argv.slice(2).filter((a) => a !== '--replay')
const which = args[0] ?? 'both'
const only = args[1]?.split(',') ?? null // a few of the composites, by name
const engines = { light: 'eco', standard: 'objects' } // the mode that makes the run choose each
const chosen = Object.keys(engines).filter((e) => (which === 'both' || which === e) && existsSync(join(modelsDir, `${e}.onnx`)))
if (chosen.length === 0) {
  console.log('ai_removal: sem modelos em models/ (rode make models); nada medido')
  process.exit(0)
}
mkdirSync(out, { recursive: true })
const W = 1024, H = 768
const im = (...args) => execFileSync('convert', args, { stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: 1 << 28 })

// Foregrounds on a transparent canvas: their alpha is the truth.
const objects = {
  garrafa: ['-fill', 'gradient:#1d5a2a-#4fa060', '-fill', '#2e7d3e', '-draw', 'roundrectangle 420,260 600,700 40,40',
    '-draw', 'rectangle 480,150 540,270', '-fill', '#202020', '-draw', 'rectangle 474,120 546,160',
    '-fill', '#f2e6c8', '-draw', 'rectangle 420,420 600,560', '-fill', '#8a1010', '-font', 'DejaVu-Sans-Bold', '-pointsize', '34', '-draw', "text 440,500 'SUCO'"],
  caneca: ['-fill', '#d9d2c4', '-draw', 'roundrectangle 330,250 610,640 30,30', '-fill', 'none', '-stroke', '#d9d2c4', '-strokewidth', '38',
    '-draw', 'ellipse 630,440 90,120 -90,90', '-stroke', 'none', '-fill', '#203870', '-draw', 'circle 470,440 470,360'],
  pelucia: ['-fill', '#8b5a2b', '-draw', 'circle 512,420 512,220', '-draw', 'circle 390,230 390,170', '-draw', 'circle 634,230 634,170',
    '-fill', '#f0d8b0', '-draw', 'ellipse 512,470 80,60 0,360', '-fill', '#101010', '-draw', 'circle 450,380 450,362', '-draw', 'circle 574,380 574,362'],
  tenis: ['-fill', '#f4f4f4', '-stroke', '#303030', '-strokewidth', '6', '-draw', 'path "M 180,560 C 200,420 330,360 420,380 L 520,440 C 600,470 760,470 830,520 C 870,550 860,600 820,610 L 200,610 Z"',
    '-stroke', 'none', '-fill', '#c02030', '-draw', 'path "M 330,470 L 600,500 L 590,520 L 320,492 Z"', '-fill', '#202020', '-draw', 'rectangle 180,600 840,640'],
}
const wood = '/usr/share/backgrounds/gnome/wood-l.webp'
const backgrounds = {
  ...(existsSync(wood) ? { madeira: [wood, '-resize', `${W}x${H}^`, '-gravity', 'center', '-extent', `${W}x${H}`] } : {}),
  plasma: ['-size', `${W}x${H}`, '-seed', '7', 'plasma:#b0a090-#607080', '-blur', '0x3'],
  estudio: ['-size', `${W}x${H}`, 'radial-gradient:#f4f1ec-#9a958c', '-attenuate', '0.3', '+noise', 'Gaussian'],
}

const cases = []
for (const [o, draw] of Object.entries(objects)) {
  const fg = join(out, `${o}.png`)
  // a softened edge (0.6 px) like a photographed object's
  im('-size', `${W}x${H}`, 'xc:none', ...draw, '-channel', 'A', '-blur', '0x0.6', '+channel', fg)
  for (const [b, make] of Object.entries(backgrounds)) {
    const file = join(out, `${o}-${b}.png`)
    im(...make, '-alpha', 'off', fg, '-composite', '-alpha', 'off', file)
    if (!only || only.includes(`${o}/${b}`)) cases.push({ name: `${o}/${b}`, file, truth: fg })
  }
}

async function serve(req, res) {
  const path = new URL(req.url, 'http://x').pathname
  if (serveModel(path, res, modelsDir)) return true
  const m = /^\/bench\/([\w.-]+\.png)$/.exec(path)
  if (m) {
    res.writeHead(200, { 'Content-Type': 'image/png', 'Cache-Control': 'no-store' })
    res.end(readFileSync(join(out, m[1])))
    return true
  }
  return false
}

const pages = join(root, 'build/ui-ai-harness/')
buildPages('ai_harness', pages)
const { server, url } = await startServer(pages, serve)
const b = await launchBrowser()
try {
  await b.page.goto(url)
  await b.page.waitForFunction(() => window.ai)
  const idle = replay ? 0 : await b.page.evaluate(() => window.ai.idleFrames(10000))
  const rows = []
  for (const engine of chosen) {
    for (const c of cases) {
      const name = (f) => f.slice(out.length + 1)
      const base = join(out, `${c.name.replace('/', '-')}-${engine}`)
      let r
      if (replay) {
        if (!existsSync(`${base}.mask.json`)) continue
        const mask = JSON.parse(readFileSync(`${base}.mask.json`, 'utf8'))
        r = await b.page.evaluate(([s, t, p, w, h]) => window.ai.benchReplay(s, t, p, w, h), [`/bench/${name(c.file)}`, `/bench/${name(c.truth)}`, mask.prob, mask.w, mask.h])
        r = { ...mask, ...r, wallMs: 0, longestFrame: 0 }
      } else {
        r = await b.page.evaluate(([s, t, mode]) => window.ai.benchRun(s, t, mode), [`/bench/${name(c.file)}`, `/bench/${name(c.truth)}`, engines[engine]])
        if (r.error) {
          console.log(`${engine} ${c.name}: ${r.error}`)
          continue
        }
        writeFileSync(`${base}.mask.json`, JSON.stringify({ prob: r.prob, w: r.w, h: r.h, diagnostics: r.diagnostics }))
      }
      writeFileSync(`${base}-resultado.png`, Buffer.from(r.png))
      rows.push({ engine, name: c.name, ...r })
    }
  }
  const f = (v, d = 3) => v.toFixed(d)
  console.log('\nmotor     imagem              IoU bruto  IoU guiada  IoU run  erro bruto  erro guiada  erro run  run ms  análise ms  quadro máx ms')
  for (const r of rows)
    console.log(`${r.engine.padEnd(9)} ${r.name.padEnd(19)} ${f(r.raw.iou).padStart(9)} ${f(r.guided.iou).padStart(11)} ${f(r.run.iou).padStart(8)} ${f(r.raw.mae).padStart(11)} ${f(r.guided.mae).padStart(12)} ${f(r.run.mae).padStart(9)} ${String(Math.round(r.wallMs)).padStart(7)} ${String(Math.round(r.diagnostics.ms)).padStart(11)} ${String(Math.round(r.longestFrame)).padStart(14)}`)
  for (const engine of chosen) {
    const mine = rows.filter((r) => r.engine === engine)
    if (!mine.length) continue
    const mean = (g) => mine.reduce((s, r) => s + g(r), 0) / mine.length
    const better = mine.filter((r) => r.run.mae < r.raw.mae).length
    console.log(`${engine}: IoU médio bruto ${f(mean((r) => r.raw.iou))} → run ${f(mean((r) => r.run.iou))}; erro médio de alfa bruto ${f(mean((r) => r.raw.mae), 2)} → run ${f(mean((r) => r.run.mae), 2)} (razão run/bruto ${f(mean((r) => r.run.mae) / mean((r) => r.raw.mae), 2)}); run melhor que o bruto em ${better} de ${mine.length}; análise média ${Math.round(mean((r) => r.diagnostics.ms))} ms; quadro mais longo ${Math.round(Math.max(...mine.map((r) => r.longestFrame)))} ms contra ${Math.round(idle)} ms com a página parada (razão ${f(Math.max(...mine.map((r) => r.longestFrame)) / idle, 1)})`)
  }
} finally {
  await b.close()
  server.close()
}
