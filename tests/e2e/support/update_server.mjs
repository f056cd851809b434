// The update server the host tests talk to: HTTPS on 127.0.0.1 with a certificate authority and a
// minisign key made here, the manifest at /downloads/desktop/latest.json and the package at /pkg.
// What it answers is the `route` the test sets; `hostEnv` points a test host at it.
import https from 'node:https'
import { execFileSync } from 'node:child_process'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { tempDir } from '../host_harness.mjs'

/** `installer`: the fake package's script, which writes its arguments and its folder's mode to
 *  `marker`. Call `close` when done. */
export async function startUpdateServer() {
  const dir = tempDir('kp-update-')
  const marker = join(dir, 'installer-ran.txt')
  const run = (cmd, args, input) => execFileSync(cmd, args, { cwd: dir, input, stdio: ['pipe', 'pipe', 'pipe'] }).toString()

  run('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=KolmiPro Teste CA',
    '-keyout', 'ca.key', '-out', 'ca.pem', '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign'])
  run('openssl', ['req', '-newkey', 'rsa:2048', '-nodes', '-subj', '/CN=127.0.0.1', '-keyout', 'server.key', '-out', 'server.csr'])
  writeFileSync(join(dir, 'ext.cnf'), 'subjectAltName=IP:127.0.0.1\n')
  run('openssl', ['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2',
    '-extfile', 'ext.cnf', '-out', 'server.pem'])
  run('minisign', ['-G', '-W', '-p', 'key.pub', '-s', 'key.sec'])

  const s = {
    dir,
    marker,
    installer: `#!/bin/sh\nprintf '%s %s\\n' "$*" "$(stat -c %a "$(dirname "$0")")" > '${marker}'\n`,
    /** What the server answers now: `manifest`, the package `body`, `chunks` sent `gapMs` (40) apart,
     *  `contentLength: false` to leave the size out, `status` to refuse. */
    route: {},
    /** A package signed for `signedVersion`: its signature as the manifest carries it (base64). */
    signed(name, bytes, signedVersion) {
      writeFileSync(join(dir, name), bytes)
      run('minisign', ['-S', '-s', 'key.sec', '-m', name, '-t', `timestamp:1797000000\tfile:${name}\tversion:${signedVersion}`])
      return { bytes: Buffer.from(bytes), signature: readFileSync(join(dir, `${name}.minisig`)).toString('base64') }
    },
    manifest(version, pkg, url = '/pkg') {
      const at = `https://127.0.0.1:${server.address().port}${url}`
      return JSON.stringify({ version, notes: 'Correções na exportação.\nNovo halftone.', pub_date: '2026-12-01T10:00:00Z',
        platforms: { 'linux-x86_64': { url: at, signature: pkg.signature }, 'linux-aarch64': { url: at, signature: pkg.signature } } })
    },
    /** The test host's settings for this server (its temporary folder is the server's). */
    hostEnv(extra = {}) {
      return {
        KP_TEST_UPDATE_ENDPOINT: `https://127.0.0.1:${server.address().port}/downloads/desktop/latest.json`,
        KP_TEST_UPDATE_PUBLIC_KEY: readFileSync(join(dir, 'key.pub')).toString('base64'),
        KP_TEST_UPDATE_CA: join(dir, 'ca.pem'),
        TMPDIR: dir,
        ...extra,
      }
    },
    close: () => server.close(),
  }

  const server = https.createServer({ key: readFileSync(join(dir, 'server.key')), cert: readFileSync(join(dir, 'server.pem')) },
    async (req, res) => {
      const route = s.route
      if (req.url === '/downloads/desktop/latest.json') return res.end(route.manifest)
      if (req.url !== '/pkg') { res.statusCode = 404; return res.end() }
      if (route.status) { res.statusCode = route.status; return res.end() }
      const body = route.body
      const chunks = route.chunks ?? 1
      if (route.contentLength !== false) res.setHeader('Content-Length', String(body.length))
      res.flushHeaders()
      for (let i = 0; i < chunks; i++) {
        res.write(body.subarray(Math.floor((i * body.length) / chunks), Math.floor(((i + 1) * body.length) / chunks)))
        if (chunks > 1) await new Promise((r) => setTimeout(r, route.gapMs ?? 40)) // apart, so they arrive apart
      }
      res.end()
    })
  await new Promise((r) => server.listen(0, '127.0.0.1', r))
  return s
}
