// Work that survives a crash in the desktop window: an artwork opened in the real embedded studio is
// written to the window's storage as the user works; the host is killed outright (no chance to save on
// closing) and, started again on the same storage, the studio brings the tab back; a crashed page
// reloads by itself in the same window.
import { test, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'
import { chooseFiles, copiedHost, hostProcesses, processIds, startHost, tempDir } from './host_harness.mjs'

const home = tempDir('kp-home-')
const env = { XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') }
// A copy of its own, so killing it by path cannot touch another test's host.
const { exe } = copiedHost()
const studioReady = "document.querySelector('.studio') !== null"
let host

after(async () => { await host?.stop() })

// The file chooser answered with a made poster (the page's own canvas, encoded as PNG).
const CHOOSE_POSTER = chooseFiles(`(async () => {
  const c = document.createElement('canvas')
  c.width = 320; c.height = 200
  const g = c.getContext('2d')
  g.fillStyle = '#ffffff'; g.fillRect(0, 0, 320, 200)
  g.fillStyle = '#c0203a'; g.fillRect(40, 40, 240, 120)
  const blob = await new Promise((r) => c.toBlob(r, 'image/png'))
  return new File([blob], 'cartaz-da-loja.png', { type: 'image/png' })
})()`)
const tabNames = "[...document.querySelectorAll('.tab-name')].map((t) => t.textContent)"

test('a killed desktop window brings its open artwork back on the next start', async () => {
  host = await startHost({ exe, env, ready: studioReady })
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('Exemplo')", 'the sample')
  await host.eval(CHOOSE_POSTER)
  await host.eval("document.querySelector('.image-panel .primary').click()")
  await host.waitFor(`${tabNames}.some((n) => n.includes('cartaz-da-loja'))`, 'the opened poster')
  await host.waitFor("document.querySelector('.session-badge')?.textContent.startsWith('Salvo às')", 'the session written')

  execFileSync('pkill', ['-KILL', '-f', exe])
  await host.exited
  host = await startHost({ exe, env, ready: studioReady })
  await host.waitFor(`${tabNames}.some((n) => n.includes('cartaz-da-loja'))`, 'the restored poster')
  // The restored tab holds the poster's own pixels, not just its name.
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('cartaz-da-loja')", 'the poster shown')
  assert.match(await host.eval("return document.querySelector('.image-panel').textContent"), /320\s*[×x]\s*200/)
})

test('a crashed page comes back by itself in the same window, with its artwork', async () => {
  // The restore of the second start has finished (a crash during it would set the tab aside).
  await host.waitFor("localStorage.getItem('kp:sessao-restaurando') === null", 'the end of the restore')
  const { host: hostPid, web: webPid } = hostProcesses(exe)
  assert.ok(webPid, 'the page has a web process of its own')
  const loads = host.events.filter((m) => m.event === 'load').length
  execFileSync('kill', ['-KILL', webPid])
  await host.waitEvent((m) => m.event === 'load' && host.events.filter((e) => e.event === 'load').length > loads, 30000)
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('cartaz-da-loja')", 'the poster after the crash')
  assert.deepEqual(processIds(['-f', `^${exe}`]), [hostPid]) // the same window, not a new start
})
