// The automatic background removal on a folder of photographs, with the installed models (`make
// models`), in Chromium through the studio's own inference worker and run: for each picture the
// engine chosen and why, the analysis and whole-run times, the page's longest frame while it ran,
// and the result over magenta written to build/bench-ai/fotos/ for looking at. A picture with a
// reference matte beside it (`<name>_matte.png` or given as name=matte.png, grey levels) gets the
// IoU of alpha ≥ 128 and the mean alpha error of the raw mask and of the result against it.
//   node bench/ai_photos.bench.mjs <folder> [auto|eco|objects|people] [picture=matte.png,…]
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs'
import { basename, extname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { buildPages } from '../tests/e2e/support/harness.mjs'
import { startServer } from '../tests/e2e/support/server.mjs'
import { serveModel } from './model_route.mjs'

const root = fileURLToPath(new URL('..', import.meta.url))
const modelsDir = join(root, 'models')
const out = join(root, 'build/bench-ai/fotos')
const folder = process.argv[2] && resolve(process.argv[2])
const mode = process.argv[3] ?? 'auto'
const given = Object.fromEntries((process.argv[4]?.split(',') ?? []).map((p) => p.split('=')))
if (!folder || !existsSync(folder)) {
  console.log('uso: node bench/ai_photos.bench.mjs <pasta> [auto|eco|objects|people] [foto=matte.png,…]')
  process.exit(2)
}
if (!existsSync(join(modelsDir, 'light.onnx')) && !existsSync(join(modelsDir, 'standard.onnx'))) {
  console.log('ai_photos: sem modelos em models/ (rode make models); nada medido')
  process.exit(0)
}
mkdirSync(out, { recursive: true })
const types = { '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.webp': 'image/webp' }
const mattes = new Set(Object.values(given))
const pictures = readdirSync(folder).filter((f) => types[extname(f).toLowerCase()] && !/_matte\.png$/.test(f) && !mattes.has(f)).sort()
const matteOf = (f) => given[f] ?? (existsSync(join(folder, `${basename(f, extname(f))}_matte.png`)) ? `${basename(f, extname(f))}_matte.png` : null)

async function serve(req, res) {
  const path = decodeURIComponent(new URL(req.url, 'http://x').pathname)
  if (serveModel(path, res, modelsDir)) return true
  const m = /^\/fotos\/([^/]+)$/.exec(path)
  if (m && types[extname(m[1]).toLowerCase()] && existsSync(join(folder, m[1]))) {
    res.writeHead(200, { 'Content-Type': types[extname(m[1]).toLowerCase()], 'Cache-Control': 'no-store' })
    res.end(readFileSync(join(folder, m[1])))
    return true
  }
  return false
}

const pages = join(root, 'build/ui-ai-harness/')
buildPages('ai_harness', pages)
const { server, url } = await startServer(pages, serve)
const b = await launchBrowser()
const f = (v, d = 3) => v.toFixed(d)
try {
  await b.page.goto(url)
  await b.page.waitForFunction(() => window.ai)
  for (const file of pictures) {
    const matte = matteOf(file)
    const r = await b.page.evaluate(([s, md, ref]) => window.ai.photoRun(s, md, ref), [`/fotos/${encodeURIComponent(file)}`, mode, matte && `/fotos/${encodeURIComponent(matte)}`])
    if (r.error) {
      console.log(`${file}: ${r.error}`)
      continue
    }
    writeFileSync(join(out, `${basename(file, extname(file))}-${mode}.png`), Buffer.from(r.png))
    const d = r.diagnostics
    console.log(`${file}: ${d.engine} (${d.backend}, ${d.threads} thread), análise ${Math.round(d.ms)} ms, run ${Math.round(r.wallMs)} ms, ${d.passes} passada(s), dúvida da máscara ${r.doubt == null ? '—' : f(r.doubt)}, quadro mais longo ${Math.round(r.longestFrame)} ms; ${d.reason}`)
    if (r.reference) {
      const raw = r.reference.raw
      console.log(`  contra ${matte}: IoU bruto ${raw ? f(raw.iou) : '—'} → run ${f(r.reference.run.iou)}; erro de alfa bruto ${raw ? f(raw.mae, 2) : '—'} → run ${f(r.reference.run.mae, 2)}`)
    }
  }
} finally {
  await b.close()
  server.close()
}
