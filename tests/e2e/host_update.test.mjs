// The signed self-update in the real host, against an HTTPS server on 127.0.0.1 with a certificate
// authority and a minisign key made here: the state table, progress events, signature, downgrade and
// size refusals, and an install that starts the (fake) installer and ends the host with exit 0.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import net from 'node:net'
import { readFileSync, existsSync } from 'node:fs'
import { startHost, makePack, basicPage } from './host_harness.mjs'
import { startUpdateServer } from './support/update_server.mjs'

let u
const pack = makePack(basicPage(`
  window.events = []
  window.call = async (fn) => { try { return { ok: await fn() } } catch (e) { return { error: e.message } } }`))
let good, other

before(async () => {
  u = await startUpdateServer()
  good = u.signed('good.run', u.installer, '0.2.0')
  other = u.signed('other.run', u.installer + '# 0.1.0\n', '0.1.0')
})

after(() => u?.close())

const manifest = (...a) => u.manifest(...a)
const hostEnv = (extra) => u.hostEnv(extra)

const check = (host) => host.eval(`return await call(() => kp.updateCheck())`)
const download = (host, progressMs) => host.eval(`window.events = []
  const r = await call(() => kp.updateDownload((e) => events.push(e)${progressMs === undefined ? '' : `, ${progressMs}`}))
  return { ...r, events }`)
const install = (host) => host.eval(`return await call(() => kp.updateInstall())`)

test('check, download with progress, refusals, install', async () => {
  const host = await startHost({ pack, env: hostEnv() })
  try {
    assert.deepEqual(await install(host), { error: 'nenhuma atualização verificada' })
    assert.deepEqual((await download(host, 0)).error, 'nenhuma atualização verificada')

    u.route = { manifest: manifest('0.1.4-beta', good), body: good.bytes }
    assert.deepEqual(await check(host), { ok: null })  // the running version is not an update
    u.route.manifest = manifest('0.1.4', good)            // a release is newer than its beta
    assert.equal((await check(host)).ok.version, '0.1.4')

    u.route = { manifest: manifest('0.2.0', good), body: good.bytes, chunks: 100 }
    assert.deepEqual(await check(host),
      { ok: { version: '0.2.0', notes: 'Correções na exportação.\nNovo halftone.', date: '2026-12-01 10:00:00 +00:00' } })
    const d = await download(host, 0)
    assert.equal(d.error, undefined, d.error)
    assert.deepEqual(d.events[0], { event: 'Started', data: { contentLength: good.bytes.length } })
    assert.deepEqual(d.events.at(-1), { event: 'Finished' })
    const progress = d.events.slice(1, -1)
    assert.equal(d.ok.chunks, 100, 'the server sent 100 separate chunks')
    assert.equal(progress.length, 100)
    assert.ok(progress.every((e) => e.event === 'Progress'))
    assert.equal(progress.reduce((n, e) => n + e.data.chunkLength, 0), good.bytes.length)
    assert.equal(d.ok.events, 102)
    assert.equal(d.ok.bytes, good.bytes.length)
    const { requestedAt, firstByteAt, receivedAt, verifiedAt } = d.ok
    assert.ok(requestedAt > 1.7e12 && requestedAt <= firstByteAt && firstByteAt <= receivedAt && receivedAt <= verifiedAt)

    // A second check that finds the same update forgets the verified package.
    assert.equal((await check(host)).ok.version, '0.2.0')
    assert.deepEqual(await install(host), { error: 'o pacote ainda não foi baixado e conferido' })

    // No Content-Length: the size is unknown; the default interval still ends with the rest.
    u.route = { ...u.route, chunks: 3, contentLength: false }
    const unsized = await download(host)
    assert.deepEqual(unsized.events[0], { event: 'Started', data: { contentLength: null } })
    assert.equal(unsized.events.filter((e) => e.event === 'Progress').reduce((n, e) => n + e.data.chunkLength, 0), good.bytes.length)

    // A validly signed older package offered as a newer version.
    u.route = { manifest: manifest('0.3.0', other), body: other.bytes }
    assert.equal((await check(host)).ok.version, '0.3.0')
    const replay = await download(host, 0)
    assert.match(replay.error, /signature/)
    assert.match(replay.error, /0\.1\.0/)

    u.route = { ...u.route, status: 404 }
    assert.deepEqual((await download(host, 0)).error, 'Download request failed with status: 404')

    // Back to the good update; after a tampered download the verified package is still the one that
    // installs: the installer starts detached (in a private 0700 folder) and the host ends with 0.
    u.route = { manifest: manifest('0.2.0', good), body: good.bytes }
    assert.equal((await check(host)).ok.version, '0.2.0')
    assert.equal((await download(host, 0)).ok.bytes, good.bytes.length)
    // One flipped byte: refused by its signature, and the package verified before is kept.
    const tampered = Buffer.from(good.bytes)
    tampered[10] ^= 1
    u.route = { ...u.route, body: tampered }
    assert.match((await download(host, 0)).error, /signature/)

    await host.eval('kp.setDirty(true)')  // installing never stops to ask
    host.eval('return kp.updateInstall()').catch(() => {})
    assert.deepEqual(await host.exited, { code: 0, signal: null })
    for (let i = 0; i < 50 && !existsSync(u.marker); i++) await new Promise((r) => setTimeout(r, 100))
    assert.equal(readFileSync(u.marker, 'utf8'), '--passive 700\n')
  } finally {
    await host.stop()
  }
})

test('a package over the size cap is cut off, announced or not', async () => {
  const big = u.signed('big.run', Buffer.alloc(300000, 7), '0.2.0')
  const host = await startHost({ pack, env: hostEnv({ KP_TEST_UPDATE_MAX_BYTES: '100000' }) })
  try {
    u.route = { manifest: manifest('0.2.0', big), body: big.bytes }
    assert.equal((await check(host)).ok.version, '0.2.0')
    assert.match((await download(host, 0)).error, /too large: 300000 bytes/)
    u.route = { ...u.route, contentLength: false, chunks: 30 }
    const cut = await download(host, 0)
    assert.match(cut.error, /too large/)
    assert.ok(cut.events.filter((e) => e.event === 'Progress').reduce((n, e) => n + e.data.chunkLength, 0) <= 100000)
  } finally {
    await host.stop()
  }
})

test('network failures keep the words the interface maps', async () => {
  const closed = net.createServer()
  await new Promise((r) => closed.listen(0, '127.0.0.1', r))
  const port = closed.address().port
  closed.close()
  const down = await startHost({ pack, env: hostEnv({ KP_TEST_UPDATE_ENDPOINT: `https://127.0.0.1:${port}/downloads/desktop/latest.json` }) })
  const untrusted = await startHost({ pack, env: hostEnv({ KP_TEST_UPDATE_CA: '/dev/null' }) })
  try {
    const words = /request|connect|dns|tls|certificate|network|timed out/
    const refused = await check(down)
    assert.match(refused.error, words)
    assert.match(refused.error, /connect/)
    u.route = { manifest: manifest('0.2.0', good), body: good.bytes }
    assert.match((await check(untrusted)).error, /tls|certificate/)
  } finally {
    await down.stop()
    await untrusted.stop()
  }
})
