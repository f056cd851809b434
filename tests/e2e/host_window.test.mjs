// The host window as a real process under Xvfb: embedded resources, content policy, window size,
// refused navigation, native message boxes, the close question, the session written on closing,
// start-up failure.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import http from 'node:http'
import { spawnSync } from 'node:child_process'
import { join } from 'node:path'
import { startHost, makePack, basicPage, screenshot, pixel, xprop, tempDir, shippedExe } from './host_harness.mjs'

let host
let foreign            // a server on 127.0.0.1 the page must never reach
const foreignHits = []

before(async () => {
  foreign = http.createServer((req, res) => {
    foreignHits.push(req.url)
    res.setHeader('Content-Type', 'text/javascript')
    res.end('window.foreignRan = true')
  })
  await new Promise((r) => foreign.listen(0, '127.0.0.1', r))
  const app = `
    window.violations = []
    document.addEventListener('securitypolicyviolation', (e) => violations.push(e.blockedURI))
    document.getElementById('box').dataset.page = 'app'`
  const icon = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect width="16" height="16" fill="#e0a020"/></svg>'
  host = await startHost({ pack: makePack(basicPage(app, { 'icon.svg': icon })) })
})

after(async () => {
  await host?.stop()
  foreign?.close()
})

test('the page renders from the embedded resources at 1440 × 900', async () => {
  assert.equal(await host.eval('return window.appRan'), true)  // a module script from the pack ran
  assert.deepEqual(await host.eval('return [innerWidth, innerHeight, location.href]'), [1440, 900, 'app://main/index.html'])
  // style.css from the pack paints the page (the first frame reaches the screen a moment after load).
  const shot = join(tempDir(), 'window.png')
  let colour
  for (let i = 0; i < 50; i++) {
    colour = pixel(screenshot(host, shot), 700, 450)
    if (colour.join() === '10,200,30') break
    await new Promise((r) => setTimeout(r, 100))
  }
  assert.deepEqual(colour, [10, 200, 30])
  const win = (await host.request('window')).value
  assert.match(xprop(host, win.xid, 'WM_NAME'), /"KolmiPro Desktop"/)
  assert.match(xprop(host, win.xid, '_NET_WM_ICON'), /Icon \(128 x 128\)/)  // from the pack's icon.svg
})

test('the window cannot shrink below 1024 × 640', async () => {
  const win = (await host.request('window')).value
  assert.match(xprop(host, win.xid, 'WM_NORMAL_HINTS'), /minimum size: 1024 by 640/)
  const shrunk = (await host.request('resize', { width: 800, height: 500 })).value
  assert.deepEqual([shrunk.width, shrunk.height], [1024, 640])
  assert.deepEqual(await host.eval('return [innerWidth, innerHeight]'), [1024, 640])
  const back = (await host.request('resize', { width: 1440, height: 900 })).value
  assert.deepEqual([back.width, back.height], [1440, 900])
})

test('"/gang" answers the application page with the content policy', async () => {
  const r = await host.eval(`const r = await fetch('/gang'); return [r.status, r.headers.get('content-type'),
    r.headers.get('content-security-policy'), await r.text(), await (await fetch('/index.html')).text()]`)
  assert.equal(r[0], 200)
  assert.equal(r[1], 'text/html; charset=utf-8')
  assert.match(r[2], /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval' blob:;/)
  assert.match(r[2], /connect-src 'self' kpmodels: blob: data:; object-src 'none'; base-uri 'self'; frame-src 'none'$/)
  assert.equal(r[3], r[4])
  const answered = await host.waitEvent((m) => m.event === 'scheme' && m.uri === 'app://main/gang')
  assert.deepEqual(Object.keys(answered.headers), ['Content-Type', 'Content-Security-Policy'])
  const script = await host.waitEvent((m) => m.event === 'scheme' && m.uri === 'app://main/app.js')
  assert.deepEqual(Object.keys(script.headers), ['Content-Type'])  // the policy rides only on HTML
})

test('scripts from other origins are refused, blob: scripts run', async () => {
  const { port } = foreign.address()
  const r = await host.eval(`
    const load = (src) => new Promise((resolve) => {
      const s = document.createElement('script'); s.src = src
      s.onload = () => resolve('loaded'); s.onerror = () => resolve('refused'); document.head.append(s) })
    const foreign = await load('http://127.0.0.1:${port}/evil.js')
    const blob = await load(URL.createObjectURL(new Blob(['window.blobRan = true'], { type: 'text/javascript' })))
    return [foreign, blob, window.foreignRan ?? null, window.blobRan ?? null, violations]`)
  assert.deepEqual(r.slice(0, 4), ['refused', 'loaded', null, true])
  assert.ok(r[4].some((u) => u.startsWith(`http://127.0.0.1:${port}`)), JSON.stringify(r[4]))
  assert.deepEqual(foreignHits, [])
})

test('navigation away from the application and new windows are refused', async () => {
  const { port } = foreign.address()
  await host.eval(`location.href = 'http://127.0.0.1:${port}/page'`)
  assert.equal(await host.eval('return window.open("app://main/index.html")'), null)
  await new Promise((r) => setTimeout(r, 500))
  assert.equal(await host.eval('return [location.href, document.getElementById("box").dataset.page].join(" ")'),
    'app://main/index.html app')
  assert.deepEqual(foreignHits, [])
})

test('alert and confirm are native message boxes', async () => {
  await host.request('answer', { kind: 'confirm', accept: true })
  assert.equal(await host.eval('return confirm("Descartar as edições?")'), true)
  await host.request('answer', { kind: 'confirm', accept: false })
  assert.equal(await host.eval('return confirm("Descartar as edições?")'), false)
  await host.request('answer', { kind: 'alert', accept: true })
  await host.eval('alert("Não foi possível salvar")')
  const shown = host.events.filter((m) => m.event === 'dialog').map((m) => [m.kind, m.title, m.text])
  assert.deepEqual(shown, [
    ['confirm', 'KolmiPro Desktop', 'Descartar as edições?'],
    ['confirm', 'KolmiPro Desktop', 'Descartar as edições?'],
    ['alert', 'KolmiPro Desktop', 'Não foi possível salvar'],
  ])
})

test('closing with unsaved work asks first', async () => {
  await host.eval('kp.setDirty(true); await new Promise((r) => setTimeout(r, 100))')
  await host.request('answer', { kind: 'close', accept: false })
  await host.request('close')
  await host.waitEvent((m) => m.event === 'dialog' && m.kind === 'close')
  await new Promise((r) => setTimeout(r, 400))
  assert.equal(await host.eval('return window.appRan'), true)  // still open
  await host.request('answer', { kind: 'close', accept: true })
  await host.request('close')
  assert.deepEqual(await host.exited, { code: 0, signal: null })
})

test('closing waits for the page to write its session, and closes anyway when the page never answers', async () => {
  const writes = `globalThis.__kolmiproFlushSession = async () => {
    await new Promise((r) => setTimeout(r, 300))
    alert('sessão gravada')
    return true
  }`
  const writing = await startHost({ pack: makePack(basicPage(writes)) })
  await writing.request('answer', { kind: 'alert', accept: true })
  await writing.request('close')
  const shown = await writing.waitEvent((m) => m.event === 'dialog' && m.kind === 'alert')
  assert.equal(shown.text, 'sessão gravada')
  assert.deepEqual(await writing.exited, { code: 0, signal: null })

  const stuck = await startHost({ pack: makePack(basicPage('globalThis.__kolmiproFlushSession = () => new Promise(() => {})')) })
  await stuck.request('close')
  assert.deepEqual(await stuck.exited, { code: 0, signal: null })
})

test('start-up failure is reported in one line and a non-zero exit', () => {
  const env = { ...process.env }
  delete env.DISPLAY
  delete env.WAYLAND_DISPLAY
  const r = spawnSync(shippedExe, [], { env, encoding: 'utf8' })
  assert.notEqual(r.status, 0)
  assert.match(r.stderr, /^erro ao iniciar o KolmiPro Desktop: .+/m)
})

test('a build without an interface still answers a page under the content policy', async () => {
  const bare = await startHost({ pack: makePack({}), ready: null })
  try {
    const r = await bare.eval(`const r = await fetch('/qualquer/coisa'); return [r.status,
      r.headers.get('content-security-policy'), await r.text(), document.body.innerText]`)
    assert.equal(r[0], 200)
    assert.match(r[1], /^default-src 'self';/)
    assert.equal(r[2], await bare.eval(`return await (await fetch('/index.html')).text()`))
    assert.match(r[3], /Esta compilação não inclui a interface\./)
  } finally {
    await bare.stop()
  }
})
