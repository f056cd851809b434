// The update as the user meets it in the desktop window with the real studio: the check after start
// finds a newer signed version on the loopback HTTPS server, the studio shows its notice, "Atualizar
// agora" downloads with progress on screen, the open work is saved, and the installer starts as the
// host ends; on the next start the work is back.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { chooseFiles, fileOf, screenshot, startHost, tempDir } from './host_harness.mjs'
import { drawn } from './support/fixtures.mjs'
import { startUpdateServer } from './support/update_server.mjs'

const studioReady = "document.querySelector('.studio') !== null"
const home = tempDir('kp-home-')
const storage = { XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') }
const shots = process.env.KP_SCREENSHOTS ?? tempDir('kp-shots-')
let u
let host

before(async () => {
  u = await startUpdateServer()
  // a package large enough that its 100 pieces, 80 ms apart, are seen arriving
  const pkg = u.signed('studio.run', u.installer + `# ${'0'.repeat(600000)}\n`, '0.2.0')
  u.route = { manifest: u.manifest('0.2.0', pkg), body: pkg.bytes, chunks: 100, gapMs: 80 }
})

after(async () => {
  await host?.stop()
  u?.close()
})

// The window shows what was drawn a few frames later under Xvfb: two frames and a pause first.
async function shot(name) {
  await host.eval('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))')
  await new Promise((r) => setTimeout(r, 1000))
  screenshot(host, join(shots, name))
}
const text = (selector) => `document.querySelector(${JSON.stringify(selector)})?.textContent ?? ''`
const tabNames = "[...document.querySelectorAll('.tab-name')].map((t) => t.textContent)"
const artwork = fileOf(readFileSync(drawn('camiseta-cliente.png')), 'camiseta-cliente.png', 'image/png')

test('notice, download with progress, the work saved, the installer started', async () => {
  host = await startHost({ env: { ...u.hostEnv(), ...storage }, ready: studioReady })
  await host.eval("localStorage.setItem('kp:update-progress-ms', '0')") // every piece moves the bar
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('Exemplo')", 'the sample')
  await host.eval(chooseFiles(artwork))
  await host.eval("[...document.querySelectorAll('.image-panel button')].find((b) => /Enviar imagem|Abrir outra arte/.test(b.textContent)).click()")
  await host.waitFor(`${tabNames}.includes('camiseta-cliente.png')`, 'the opened artwork')

  // the check 3 s after start
  await host.waitFor(`${text('#update-title')} === 'Nova versão disponível: KolmiPro Desktop 0.2.0'`, 'the update notice')
  assert.equal(await host.eval(`return ${text('.update-notes')}`), 'Correções na exportação.\nNovo halftone.')
  assert.match(await host.eval(`return ${text('.update-dialog')}`), /A nova é a 0\.2\.0 \(01\/12\/2026\)/)
  await shot('update-notice.png')

  await host.eval("[...document.querySelectorAll('.update-dialog button')].find((b) => b.textContent.trim() === 'Atualizar agora').click()")
  await host.waitFor("(document.querySelector('.update-progress')?.value ?? 0) >= 10", 'the download under way')
  const during = await host.eval(`return { title: ${text('#update-title')}, line: ${text('.update-dialog')}, value: document.querySelector('.update-progress').value }`)
  await shot('update-progress.png')
  assert.equal(during.title, 'Atualizando para 0.2.0')
  assert.ok(during.value < 100, `the bar moves while the pieces arrive (${during.value} %)`)
  assert.match(during.line, /Baixando a atualização…\d+,\d MB de 0,6 MB \(\d+%\)/)

  // the host ends by itself once the installer is started
  assert.deepEqual(await host.exited, { code: 0, signal: null })
  host = null
  for (let i = 0; i < 50 && !existsSync(u.marker); i++) await new Promise((r) => setTimeout(r, 100))
  assert.equal(readFileSync(u.marker, 'utf8'), '--passive 700\n')

  // the next start (the updated application) finds the work and the run's record
  host = await startHost({ env: storage, ready: studioReady })
  await host.waitFor(`${tabNames}.includes('camiseta-cliente.png')`, 'the artwork after the update')
  const run = JSON.parse(await host.eval("return localStorage.getItem('kolmipro.update.lastRun')"))
  assert.equal(run.version, '0.2.0')
  assert.equal(run.downloaded, run.total)
  assert.equal(run.events, 102) // started, 100 pieces, finished
  assert.ok(run.resolvedAt <= run.savedAt && run.savedAt <= run.installAt, 'saved after the download, before the install')
})
