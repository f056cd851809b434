// The inference worker and the automatic run in Chromium with the real ONNX runtime, over tiny
// generated models served under /models/: download with progress, verification, the model cache
// (a stale or mislabelled entry is fetched again), refusals with their texts, segmentation with the
// dark pass, the face detector, cancelling, and the run's decisions (colour shortcut, plan B,
// stop codes, time limit, cached analyses).
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { createHash, randomBytes } from 'node:crypto'
import { mkdirSync, readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { launchBrowser } from './support/browser.mjs'
import { buildPages } from './support/harness.mjs'
import { startServer } from './support/server.mjs'

const repo = fileURLToPath(new URL('../../', import.meta.url))
const MODELS_DIR = `${repo}build/test-models/`
const PAGES = `${repo}build/ui-ai-harness/`

const files = {} // served name → bytes
const modes = {} // served name → 'ok' | 'extra' | 'slow'
const hits = {}
const sha = (b) => createHash('sha256').update(b).digest('hex')
const info = (file, over = {}) => ({ file, bytes: files[file].length, sha256: sha(files[file]), ...over })

// /models/<name>: the model scheme's answers (404 with an empty body for a missing file).
async function models(req, res) {
  const m = /^\/models\/([\w.-]+)$/.exec(new URL(req.url, 'http://x').pathname)
  if (!m) return false
  const name = m[1]
  hits[name] = (hits[name] ?? 0) + 1
  const headers = { 'Content-Type': 'application/octet-stream', 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' }
  if (!files[name]) {
    res.writeHead(404, headers)
    res.end()
    return true
  }
  const body = modes[name] === 'extra' ? Buffer.concat([files[name], Buffer.from([0])]) : files[name]
  res.writeHead(200, headers)
  if (modes[name] !== 'slow') {
    res.end(body)
    return true
  }
  for (let at = 0; at < body.length && !res.destroyed; at += 256 * 1024) {
    res.write(body.subarray(at, at + 256 * 1024))
    await new Promise((ok) => setTimeout(ok, 60))
  }
  res.end()
  return true
}

let server, url, b, page
before(async () => {
  mkdirSync(MODELS_DIR, { recursive: true })
  execFileSync('/usr/bin/python3', [`${repo}scripts/make_test_models.py`, MODELS_DIR])
  for (const n of ['seg-minmax.onnx', 'seg-minmax-big.onnx', 'seg-alpha.onnx', 'face.onnx']) files[n] = readFileSync(MODELS_DIR + n)
  files['broken.onnx'] = randomBytes(4096)
  buildPages('ai_harness', PAGES)
  ;({ server, url } = await startServer(PAGES, models))
  b = await launchBrowser()
  page = b.page
  await page.goto(url)
  await page.waitForFunction(() => window.ai)
})
after(async () => {
  await b?.close()
  server?.close()
})

const call = (fn, ...args) => page.evaluate(([f, a]) => window.ai[f](...a), [fn, args])
const fresh = async (setup) => {
  await call('newClient', setup)
  for (const k of Object.keys(hits)) delete hits[k]
}

test('a model is downloaded with progress, verified, cached with its digest, and a stale entry is fetched again', async () => {
  await call('clearCache')
  const big = info('seg-minmax-big.onnx')
  modes['seg-minmax-big.onnx'] = 'slow'
  await fresh({ models: { light: big } })
  const ready = await call('prepare', 'light')
  assert.deepEqual(ready, { backend: 'wasm', threads: 1, isolated: false, fromCache: false })
  const progress = await page.evaluate(() => window.ai.progress)
  const downloads = progress.filter((p) => p.startsWith('download'))
  assert.equal(downloads[0], `download 0/${big.bytes}`)
  assert.ok(downloads.length >= 4, progress.join(', '))
  assert.deepEqual(progress.slice(-2), [`verify ${big.bytes}/${big.bytes}`, `init ${big.bytes}/${big.bytes}`])
  assert.deepEqual(await call('cacheEntries'),
    [{ url: 'https://modelos.kolmipro.invalid/seg-minmax-big.onnx', length: String(big.bytes), digest: big.sha256 }])

  await fresh({ models: { light: big } })
  assert.equal((await call('prepare', 'light')).fromCache, true)
  assert.equal(hits['seg-minmax-big.onnx'], undefined)

  modes['seg-minmax-big.onnx'] = 'ok'
  const cases = [
    ['an entry of the right length verified against another digest', Array.from(files['seg-minmax-big.onnx'].subarray(0, big.bytes)), 'f'.repeat(64)],
    ['an entry cut short by a crash', [1, 2, 3], big.sha256],
  ]
  for (const [what, bytes, digest] of cases) {
    if (bytes.length === big.bytes) bytes[100] ^= 0xff
    await call('putCache', 'seg-minmax-big.onnx', bytes, digest)
    await fresh({ models: { light: big } })
    assert.equal((await call('prepare', 'light')).fromCache, false, what)
    assert.equal(hits['seg-minmax-big.onnx'], 1, what)
  }
})

test('refused downloads say why, and nothing refused is cached', async () => {
  await call('clearCache')
  modes['seg-alpha.onnx'] = 'extra'
  const cases = [
    [info('seg-alpha.onnx'), 'integrity', 'O arquivo do modelo veio maior que o esperado e foi descartado.'],
    [info('seg-minmax.onnx', { sha256: 'a'.repeat(64) }), 'integrity', 'O arquivo do modelo não confere com a assinatura (SHA-256) esperada e foi descartado.'],
    [info('seg-minmax.onnx', { bytes: files['seg-minmax.onnx'].length + 10 }), 'integrity', 'O download do modelo ficou incompleto e foi descartado. Tente de novo.'],
    [{ file: 'ausente.onnx', bytes: 10, sha256: 'b'.repeat(64) }, 'network',
      'O modelo de IA não está instalado: falta o arquivo ausente.onnx na pasta models ao lado do programa. Instale-o com "make models" (no código-fonte) ou copie o arquivo para essa pasta.'],
  ]
  for (const [model, code, message] of cases) {
    await fresh({ models: { light: model } })
    assert.deepEqual(await call('prepare', 'light'), { error: message, code }, model.file)
  }
  assert.deepEqual(await call('cacheEntries'), [])
  delete modes['seg-alpha.onnx']
})

test('segmentation: the mask at the model size, the dark pass only for ISNet-kind square models', async () => {
  await fresh({ models: { light: info('seg-minmax.onnx'), portrait: info('seg-alpha.onnx') } })
  await call('prepare', 'light')
  const light = await call('segment', 'object')
  assert.deepEqual([light.w, light.h, light.passes, light.heard, light.backend], [1024, 1024, 1, ['primeira'], 'wasm'])
  assert.ok(light.centre > 200 && light.corner < 50, JSON.stringify(light))
  const dark = await call('segment', 'dark')
  assert.deepEqual([dark.passes, dark.heard], [2, ['primeira', 'escura']])

  assert.equal((await call('prepare', 'portrait')).backend, 'wasm') // another model: the worker is replaced
  assert.equal((await call('info')).engine, 'portrait')
  const portrait = await call('segment', 'dark')
  assert.deepEqual([portrait.w, portrait.h, portrait.passes], [672, 512, 1])
})

test('face detector: the 0..255 composite normalisation, confident boxes merged by overlap', async () => {
  await fresh({ models: {}, face: info('face.onnx') })
  assert.deepEqual(await call('faces', 'blank'), [])
  const faces = await call('faces', 'dark')
  assert.equal(faces.length, 1)
  assert.deepEqual([faces[0].x0, faces[0].y0, faces[0].x1, faces[0].y1].map((v) => Math.round(v * 100)), [30, 20, 70, 70])
})

test('cancelling a download fails the request with "Cancelado." and caches nothing', async () => {
  await call('clearCache')
  modes['seg-minmax-big.onnx'] = 'slow'
  await fresh({ models: { light: info('seg-minmax-big.onnx') } })
  const pending = call('prepare', 'light')
  await page.waitForFunction(() => window.ai.progress.length > 1)
  await call('cancel')
  assert.deepEqual(await pending, { error: 'Cancelado.', code: 'cancelled' })
  assert.deepEqual(await call('cacheEntries'), [])
  delete modes['seg-minmax-big.onnx']
})

const NOTICE_TAIL = 'Confira o resultado e corrija com Apagar e Restaurar; se preferir, troque o método e analise de novo.'

test('automatic run: colour shortcut, plan B, cached analyses, dark notice, stop codes and the time limit', async () => {
  await call('clearCache')
  const flat = await call('autoRun', { models: { light: info('seg-minmax.onnx') } }, 'flat', 'eco')
  assert.deepEqual(flat.pushes.map((p) => p.label), ['Remover fundo (fundo uniforme)'])
  assert.match(flat.pushes[0].ops[0], /^color:#ffffff$/)
  assert.equal(flat.diagnostics.backend, 'cor')
  assert.match(flat.notice, /^Fundo removido pela cor/)

  for (const k of Object.keys(hits)) delete hits[k]
  const planB = await call('autoRun', { models: { standard: info('broken.onnx'), light: info('seg-minmax.onnx') } }, 'object', 'objects', true)
  assert.deepEqual(planB.pushes.map((p) => [p.label, p.ops[0]]), [['Remover fundo (IA)', 'ai:light:1024x1024'], ['Remover fundo (IA)', 'ai:light:1024x1024']])
  assert.match(planB.pushes[0].decision, /^escolhido: objetos e produtos \(.*\); portrait sem arquivo de modelo instalado \(ignorado\); usado light \(plano B\)$/)
  assert.equal(planB.notice, `Fundo removido (econômico, análise já feita antes). ${NOTICE_TAIL}`)
  assert.ok(planB.states.includes('loading init') && planB.states.includes('running Analisando a imagem no modo econômico…'), planB.states.join(' | '))
  assert.deepEqual([hits['broken.onnx'], hits['seg-minmax.onnx']], [1, 1])

  const dark = await call('autoRun', { models: { light: info('seg-minmax.onnx') } }, 'dark', 'objects')
  assert.match(dark.notice, /^Fundo removido \(econômico, \d+(,\d)? s; fundo escuro: detalhes pretos preservados com uma segunda análise\)\. /)
  assert.ok(dark.states.includes('running Fundo escuro: segunda análise realçando as sombras, para não perder detalhes pretos do objeto…'))
  assert.equal(dark.diagnostics.passes, 2)

  for (const k of Object.keys(hits)) delete hits[k]
  const stops = [
    [{ models: { standard: { file: 'falta.onnx', bytes: 10, sha256: 'c'.repeat(64) }, light: info('seg-minmax.onnx') } }, /^error O modelo de IA não está instalado: falta o arquivo falta\.onnx/],
    [{ models: { standard: info('seg-minmax.onnx'), light: info('seg-alpha.onnx') }, timeLimitMs: 1 },
      /^error A análise está demorando demais e foi interrompida\. Tente o método Econômico ou uma imagem menor\.$/],
  ]
  for (const [setup, expected] of stops) {
    const r = await call('autoRun', setup, 'object', 'objects')
    assert.match(r.states.at(-1), expected)
    assert.deepEqual(r.pushes, [])
  }
  assert.equal(hits['seg-alpha.onnx'], undefined) // the next model was never tried
})

test('cancelling a run stops it silently with the cancel notice', async () => {
  await call('clearCache')
  modes['seg-minmax-big.onnx'] = 'slow'
  const r = await call('autoRun', { models: { light: info('seg-minmax-big.onnx') } }, 'object', 'objects', false, 400)
  assert.equal(r.states.at(-1), 'idle')
  assert.deepEqual(r.pushes, [])
  assert.equal(r.notice, 'Cancelado. O modelo baixado até aqui não é perdido se o download terminou.')
  delete modes['seg-minmax-big.onnx']
})
