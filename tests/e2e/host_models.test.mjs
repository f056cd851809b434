// The kpmodels scheme in the real host: exactly four names, the same headers on every answer, 404
// with an empty body for everything else, the folder beside the executable before the development
// fallback, and a 100+ MB model streamed whole to a worker while the page keeps painting.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, writeFileSync, symlinkSync, truncateSync, closeSync, openSync } from 'node:fs'
import { execFileSync } from 'node:child_process'
import { createHash, randomBytes } from 'node:crypto'
import { join } from 'node:path'
import { startHost, makePack, basicPage, tempDir, copiedHost } from './host_harness.mjs'

const HEADERS = {
  'Content-Type': 'application/octet-stream',
  'Access-Control-Allow-Origin': '*',
  'Cross-Origin-Resource-Policy': 'cross-origin',
  'Cache-Control': 'no-store',
}
const NAMES = ['standard.onnx', 'light.onnx', 'portrait.onnx', 'general.onnx']

// A worker from the pack fetches a model and digests it; the page counts its own frames meanwhile.
const app = `
  window.probe = async (path) => {
    const r = await fetch(kp.modelBaseUrl() + path)
    const body = new Uint8Array(await r.arrayBuffer())
    return { status: r.status, type: r.headers.get('content-type'), cache: r.headers.get('cache-control'),
             text: new TextDecoder().decode(body) }
  }
  window.digestInWorker = async (path) => {
    const frames = [], ticks = [], start = performance.now()
    let running = true
    const frame = (t) => { frames.push(t - start); if (running) requestAnimationFrame(frame) }
    const tick = () => { ticks.push(performance.now() - start); if (running) setTimeout(tick, 20) }
    requestAnimationFrame(frame)
    tick()
    const worker = new Worker('./digest.js')
    let fetchMs = 0
    const result = await new Promise((resolve) => {
      worker.onmessage = (e) => { if (e.data === 'received') fetchMs = performance.now() - start; else resolve(e.data) }
      worker.postMessage(kp.modelBaseUrl() + path)
    })
    running = false
    worker.terminate()
    return { ...result, frames, ticks, fetchMs }
  }`
const digestJs = `
  onmessage = async (e) => {
    const r = await fetch(e.data)
    const bytes = await r.arrayBuffer()
    postMessage('received')
    const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))
    postMessage({ status: r.status, length: bytes.byteLength, sha256: [...hash].map((b) => b.toString(16).padStart(2, '0')).join('') })
  }`
const pack = makePack(basicPage(app, { 'digest.js': digestJs }))

function modelsFolder(names = NAMES) {
  const dir = tempDir('kp-models-')
  for (const n of names) writeFileSync(join(dir, n), `modelo ${n}`)
  return dir
}

const hosts = []
async function start(options) {
  const host = await startHost({ pack, ...options })
  hosts.push(host)
  return host
}
after(async () => { for (const h of hosts) await h.stop() })

test('exactly the four names, with the same headers on every answer', async () => {
  const host = await start({ env: { KP_TEST_MODELS_FALLBACK: modelsFolder() } })
  const served = ['standard.onnx', 'light.onnx', '/portrait.onnx', 'general.onnx', 'portrait.onnx?v=3&x=..%2F']
  const refused = ['Portrait.onnx', 'sub/portrait.onnx', '..%2Fportrait.onnx', '%2e%2e/%2e%2e/etc/passwd', 'x.onnx',
    'portrait.onnx/', 'portrait.onnx%00', '']
  for (const path of served) {
    const r = await host.eval(`return await probe(${JSON.stringify(path)})`)
    const name = path.replace(/^\//, '').replace(/\?.*/, '')
    assert.deepEqual(r, { status: 200, type: 'application/octet-stream', cache: 'no-store', text: `modelo ${name}` }, path)
  }
  for (const path of refused) {
    const r = await host.eval(`return await probe(${JSON.stringify(path)})`)
    assert.deepEqual(r, { status: 404, type: 'application/octet-stream', cache: 'no-store', text: '' }, path)
  }
  const answers = host.events.filter((m) => m.event === 'scheme' && m.uri.startsWith('kpmodels:'))
  assert.equal(answers.length, served.length + refused.length)
  for (const a of answers) assert.deepEqual(a.headers, HEADERS, a.uri)
  assert.deepEqual(answers.map((a) => a.status), [...served.map(() => 200), ...refused.map(() => 404)])
})

test('a models folder beside the executable wins over the fallback, even empty', async () => {
  const fallback = modelsFolder()
  const { dir, exe } = copiedHost()
  const without = await start({ exe, env: { KP_TEST_MODELS_FALLBACK: fallback } })
  assert.equal((await without.eval(`return await probe('light.onnx')`)).status, 200)
  await without.stop()
  mkdirSync(join(dir, 'models'))
  const empty = await start({ exe, env: { KP_TEST_MODELS_FALLBACK: fallback } })
  for (const n of NAMES) assert.deepEqual(await empty.eval(`return await probe('${n}')`),
    { status: 404, type: 'application/octet-stream', cache: 'no-store', text: '' }, n)
})

test('only regular files of a sane size are served', async () => {
  const folder = tempDir('kp-models-')
  symlinkSync('/dev/zero', join(folder, 'standard.onnx'))
  execFileSync('mkfifo', [join(folder, 'light.onnx')])
  closeSync(openSync(join(folder, 'general.onnx'), 'w'))
  truncateSync(join(folder, 'general.onnx'), 600 * 1024 * 1024)  // sparse: over the cap, costs no disk
  symlinkSync(join(folder, 'real.bin'), join(folder, 'portrait.onnx'))
  writeFileSync(join(folder, 'real.bin'), 'modelo por link')
  const host = await start({ env: { KP_TEST_MODELS_FALLBACK: folder } })
  for (const n of ['standard.onnx', 'light.onnx', 'general.onnx'])
    assert.equal((await host.eval(`return await probe('${n}')`)).status, 404, n)
  assert.equal((await host.eval(`return await probe('portrait.onnx')`)).text, 'modelo por link')
})

test('a 100+ MB model reaches a worker whole while the page keeps painting', async () => {
  const { dir, exe } = copiedHost()
  mkdirSync(join(dir, 'models'))
  const model = randomBytes(105 * 1024 * 1024 + 12345)
  writeFileSync(join(dir, 'models', 'portrait.onnx'), model)
  const host = await start({ exe })
  await host.eval(`return await digestInWorker('x.onnx')`)  // the first worker of a process starts slowly
  // The host's own main loop must keep answering too: ping it through the control channel meanwhile.
  let pinging = true
  const pings = []
  const t0 = performance.now()
  const pinger = (async () => {
    while (pinging) {
      await host.request('window')
      pings.push(performance.now() - t0)
      await new Promise((r) => setTimeout(r, 50))
    }
  })()
  const r = await host.eval(`return await digestInWorker('portrait.onnx')`)
  const seconds = (performance.now() - t0) / 1000
  pinging = false
  await pinger
  assert.equal(r.status, 200)
  assert.equal(r.length, model.length)
  assert.equal(r.sha256, createHash('sha256').update(model).digest('hex'))
  // Responsiveness, not speed: the page's thread and the host's main loop both ran in every quarter
  // of the transfer, and the page drew frames while it lasted. (During the first large transfer of a
  // web process WebKit holds animation frames back although both threads run, whatever the scheme:
  // app:// answers from memory show the same; later transfers paint steadily. See the log line.)
  const quarters = (times, total) => [0, 1, 2, 3].map((q) => times.filter((t) => t >= (q * total) / 4 && t < ((q + 1) * total) / 4).length)
  const tickQuarters = quarters(r.ticks, r.fetchMs)
  const frameQuarters = quarters(r.frames, r.fetchMs)
  const pingQuarters = quarters(pings, seconds * 1000)
  const verdict = JSON.stringify({ tickQuarters, frameQuarters, pingQuarters })
  assert.ok(tickQuarters.every((n) => n > 0) && pingQuarters.every((n) => n > 0), verdict)
  assert.ok(frameQuarters.reduce((a, b) => a + b) >= 2, verdict)
  const during = r.frames.filter((t) => t < r.fetchMs)
  const gaps = during.slice(1).map((t, i) => t - during[i])
  console.log(`# model of ${(model.length / 1048576).toFixed(1)} MiB in ${seconds.toFixed(1)} s ` +
    `(${(model.length / 1048576 / seconds).toFixed(1)} MiB/s); frames per quarter ${frameQuarters.join('/')}, ` +
    `longest frame gap ${Math.max(...gaps).toFixed(0)} ms; page timer ticks per quarter ${tickQuarters.join('/')}; ` +
    `host pings per quarter ${pingQuarters.join('/')}`)
})
