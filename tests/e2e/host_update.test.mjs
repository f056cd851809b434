// The signed self-update in the real host, against an HTTPS server on 127.0.0.1 with a certificate
// authority and a minisign key made here: the state table, progress events, signature, downgrade and
// size refusals, and an install that starts the (fake) installer and ends the host with exit 0.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import https from 'node:https'
import net from 'node:net'
import { execFileSync } from 'node:child_process'
import { readFileSync, writeFileSync, existsSync, chmodSync } from 'node:fs'
import { join } from 'node:path'
import { startHost, makePack, basicPage, tempDir } from './host_harness.mjs'

const dir = tempDir('kp-update-')
const marker = join(dir, 'installer-ran.txt')
let server
let route = {}  // what the server answers now: manifest, package bytes and how to send them
const pack = makePack(basicPage(`
  window.events = []
  window.call = async (fn) => { try { return { ok: await fn() } } catch (e) { return { error: e.message } } }`))

function run(cmd, args, input) {
  return execFileSync(cmd, args, { cwd: dir, input, stdio: ['pipe', 'pipe', 'pipe'] }).toString()
}

/** A package signed for `signedVersion`: its signature as the manifest carries it (base64 of the text). */
function signed(name, bytes, signedVersion) {
  writeFileSync(join(dir, name), bytes)
  run('minisign', ['-S', '-s', 'key.sec', '-m', name, '-t', `timestamp:1797000000\tfile:${name}\tversion:${signedVersion}`])
  return { bytes: Buffer.from(bytes), signature: readFileSync(join(dir, `${name}.minisig`)).toString('base64') }
}

function manifest(version, pkg, url = '/pkg') {
  return JSON.stringify({ version, notes: 'Correções na exportação.\nNovo halftone.', pub_date: '2026-12-01T10:00:00Z',
    platforms: { 'linux-x86_64': { url: `https://127.0.0.1:${server.address().port}${url}`, signature: pkg.signature },
      'linux-aarch64': { url: `https://127.0.0.1:${server.address().port}${url}`, signature: pkg.signature } } })
}

const installer = `#!/bin/sh\nprintf '%s %s\\n' "$*" "$(stat -c %a "$(dirname "$0")")" > '${marker}'\n`
let good, other

before(async () => {
  run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=KolmiPro Teste CA',
    '-keyout', 'ca.key', '-out', 'ca.pem', '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign'])
  run('openssl', ['req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', 'server.key', '-out', 'server.csr'])
  writeFileSync(join(dir, 'ext.cnf'), 'subjectAltName=IP:127.0.0.1\n')
  run('openssl', ['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2',
    '-extfile', 'ext.cnf', '-out', 'server.pem'])
  run('minisign', ['-G', '-W', '-p', 'key.pub', '-s', 'key.sec'])
  good = signed('good.run', installer, '0.2.0')
  other = signed('other.run', installer + '# 0.1.0\n', '0.1.0')
  server = https.createServer({ key: readFileSync(join(dir, 'server.key')), cert: readFileSync(join(dir, 'server.pem')) },
    async (req, res) => {
      if (req.url === '/downloads/desktop/latest.json') return res.end(route.manifest)
      if (req.url !== '/pkg') { res.statusCode = 404; return res.end() }
      if (route.status) { res.statusCode = route.status; return res.end() }
      const body = route.body
      const chunks = route.chunks ?? 1
      if (route.contentLength !== false) res.setHeader('Content-Length', String(body.length))
      res.flushHeaders()
      for (let i = 0; i < chunks; i++) {
        res.write(body.subarray(Math.floor((i * body.length) / chunks), Math.floor(((i + 1) * body.length) / chunks)))
        if (chunks > 1) await new Promise((r) => setTimeout(r, 40))  // apart, so they arrive apart
      }
      res.end()
    })
  await new Promise((r) => server.listen(0, '127.0.0.1', r))
})

after(() => server?.close())

function hostEnv(extra = {}) {
  return {
    KP_TEST_UPDATE_ENDPOINT: `https://127.0.0.1:${server.address().port}/downloads/desktop/latest.json`,
    KP_TEST_UPDATE_PUBLIC_KEY: readFileSync(join(dir, 'key.pub')).toString('base64'),
    KP_TEST_UPDATE_CA: join(dir, 'ca.pem'),
    TMPDIR: dir,
    ...extra,
  }
}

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

    route = { manifest: manifest('0.1.4-beta', good), body: good.bytes }
    assert.deepEqual(await check(host), { ok: null })  // the running version is not an update
    route.manifest = manifest('0.1.4', good)            // a release is newer than its beta
    assert.equal((await check(host)).ok.version, '0.1.4')

    route = { manifest: manifest('0.2.0', good), body: good.bytes, chunks: 100 }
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
    route = { ...route, chunks: 3, contentLength: false }
    const unsized = await download(host)
    assert.deepEqual(unsized.events[0], { event: 'Started', data: { contentLength: null } })
    assert.equal(unsized.events.filter((e) => e.event === 'Progress').reduce((n, e) => n + e.data.chunkLength, 0), good.bytes.length)

    // A validly signed older package offered as a newer version.
    route = { manifest: manifest('0.3.0', other), body: other.bytes }
    assert.equal((await check(host)).ok.version, '0.3.0')
    const replay = await download(host, 0)
    assert.match(replay.error, /signature/)
    assert.match(replay.error, /0\.1\.0/)

    route = { ...route, status: 404 }
    assert.deepEqual((await download(host, 0)).error, 'Download request failed with status: 404')

    // Back to the good update; after a tampered download the verified package is still the one that
    // installs: the installer starts detached (in a private 0700 folder) and the host ends with 0.
    route = { manifest: manifest('0.2.0', good), body: good.bytes }
    assert.equal((await check(host)).ok.version, '0.2.0')
    assert.equal((await download(host, 0)).ok.bytes, good.bytes.length)
    // One flipped byte: refused by its signature, and the package verified before is kept.
    const tampered = Buffer.from(good.bytes)
    tampered[10] ^= 1
    route = { ...route, body: tampered }
    assert.match((await download(host, 0)).error, /signature/)

    await host.eval('kp.setDirty(true)')  // installing never stops to ask
    host.eval('return kp.updateInstall()').catch(() => {})
    assert.deepEqual(await host.exited, { code: 0, signal: null })
    for (let i = 0; i < 50 && !existsSync(marker); i++) await new Promise((r) => setTimeout(r, 100))
    assert.equal(readFileSync(marker, 'utf8'), '--passive 700\n')
  } finally {
    await host.stop()
  }
})

test('a package over the size cap is cut off, announced or not', async () => {
  const big = signed('big.run', Buffer.alloc(300000, 7), '0.2.0')
  const host = await startHost({ pack, env: hostEnv({ KP_TEST_UPDATE_MAX_BYTES: '100000' }) })
  try {
    route = { manifest: manifest('0.2.0', big), body: big.bytes }
    assert.equal((await check(host)).ok.version, '0.2.0')
    assert.match((await download(host, 0)).error, /too large: 300000 bytes/)
    route = { ...route, contentLength: false, chunks: 30 }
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
    route = { manifest: manifest('0.2.0', good), body: good.bytes }
    assert.match((await check(untrusted)).error, /tls|certificate/)
  } finally {
    await down.stop()
    await untrusted.stop()
  }
})
