// Drives the real host under Xvfb: builds an interface pack from a page the test writes, starts
// kolmipro-desktop-testhost (the host plus its control channel) and speaks that channel's JSON lines.
import { spawn, execFileSync } from 'node:child_process'
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, copyFileSync, chmodSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, dirname } from 'node:path'
import readline from 'node:readline'
import { fileURLToPath } from 'node:url'
import ts from 'typescript'

export const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..')
/** The native build holding host/ (the Makefile's build/native unless KP_HOST_BUILD says otherwise). */
export const hostBuild = process.env.KP_HOST_BUILD ?? join(repo, 'build', 'native', 'host')
export const testHostExe = join(hostBuild, 'kolmipro-desktop-testhost')
export const shippedExe = join(hostBuild, 'kolmipro-desktop')

const made = []
process.on('exit', () => { for (const d of made) rmSync(d, { recursive: true, force: true }) })

/** A fresh folder, removed when the test file ends (models and executables copied here are large). */
export function tempDir(prefix = 'kp-host-') {
  const dir = mkdtempSync(join(tmpdir(), prefix))
  made.push(dir)
  return dir
}

/** The interface bridge as a browser module, straight from its TypeScript source. */
export function bridgeModule() {
  const source = readFileSync(join(repo, 'ui', 'platform', 'host.ts'), 'utf8')
  return ts.transpileModule(source, { compilerOptions: { module: ts.ModuleKind.ES2022, target: ts.ScriptTarget.ES2022 } }).outputText
}

/** A page folder with `files` ({path: text|Buffer}) packed by kp-embed; returns the pack's path. */
export function makePack(files) {
  const dir = tempDir('kp-page-')
  for (const [path, content] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, 'page', path)), { recursive: true })
    writeFileSync(join(dir, 'page', path), content)
  }
  execFileSync(join(hostBuild, 'kp-embed'), [join(dir, 'page'), join(dir, 'page.pack')])
  return join(dir, 'page.pack')
}

/** A test page: index.html loading style.css and app.js (a module importing the bridge as host.js). */
export function basicPage(appJs = '', extra = {}) {
  return {
    'index.html': '<!doctype html><html><head><meta charset="utf-8"><title>teste</title>' +
      '<link rel="stylesheet" href="style.css"></head><body><div id="box"></div>' +
      '<script type="module" src="app.js"></script></body></html>',
    'style.css': '#box{position:fixed;inset:0;background:rgb(10,200,30)}',
    'host.js': bridgeModule(),
    'app.js': "import * as host from './host.js'\nwindow.kp = host\nwindow.appRan = true\n" + appJs,
    ...extra,
  }
}

/** A copy of the test host in a folder of its own (for tests about files beside the executable). */
export function copiedHost() {
  const dir = tempDir('kp-exe-')
  const exe = join(dir, 'kolmipro-desktop-testhost')
  copyFileSync(testHostExe, exe)
  chmodSync(exe, 0o755)
  return { dir, exe }
}

/** `screen`: the X server's screen, width × height. */
export async function startHost({ pack, env = {}, exe = testHostExe, ready = 'window.appRan === true', screen = '1600x1000' } = {}) {
  const home = tempDir('kp-home-')
  const child = spawn('xvfb-run', ['-a', '-s', `-screen 0 ${screen}x24`, exe], {
    env: { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
      ...(pack ? { KP_TEST_RESOURCE_PACK: pack } : {}), ...env },
    stdio: ['pipe', 'pipe', 'pipe'],
  })
  let stderr = ''
  child.stderr.on('data', (d) => { stderr += d })
  const events = []
  const listeners = new Set()
  const replies = new Map()
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    let m
    try { m = JSON.parse(line) } catch { return }
    if (m.id !== undefined && replies.has(m.id)) {
      replies.get(m.id)(m)
      replies.delete(m.id)
    } else if (m.event) {
      events.push(m)
      for (const l of listeners) l(m)
    }
  })
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })))
  let nextId = 1
  const host = {
    events, exited, get stderr() { return stderr },
    /** xvfb-run's process id: the host, its web processes and the X server run under it. */
    pid: child.pid,
    request(op, args = {}) {
      const id = nextId++
      return new Promise((resolve) => {
        replies.set(id, resolve)
        child.stdin.write(JSON.stringify({ id, op, ...args }) + '\n')
      })
    },
    /** Runs `js` as an async function body in the page; throws with the page's error text. */
    async eval(js) {
      const r = await host.request('eval', { js })
      if (!r.ok) throw new Error(r.error)
      return r.value
    },
    /** Polls `js` (an expression) in the page every 100 ms until it is true, for up to a minute and a
     *  half (a loaded machine compiles the engine slowly). */
    async waitFor(js, what, timeoutMs = 90000) {
      for (let i = 0; i < timeoutMs / 100; i++) {
        if (await host.eval(`return ${js}`)) return
        await new Promise((r) => setTimeout(r, 100))
      }
      throw new Error(`timeout waiting for ${what}`)
    },
    waitEvent(pred, timeoutMs = 20000) {
      const found = events.find(pred)
      if (found) return Promise.resolve(found)
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => { listeners.delete(l); reject(new Error('timeout waiting for a host event')) }, timeoutMs)
        const l = (m) => { if (pred(m)) { clearTimeout(timer); listeners.delete(l); resolve(m) } }
        listeners.add(l)
      })
    },
    async stop() {
      child.stdin.end()
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000)
      const r = await exited
      clearTimeout(timer)
      return r
    },
  }
  const started = await host.waitEvent((m) => m.event === 'started', 30000)
  host.display = started.display
  host.xauthority = started.xauthority
  await host.waitEvent((m) => m.event === 'load', 30000)
  // Module scripts may still be loading when the document reports its load.
  for (let i = 0; ready && !(await host.eval(`return ${ready}`)); i++) {
    if (i === 100) throw new Error(`the page never became ready (${ready})`)
    await new Promise((r) => setTimeout(r, 100))
  }
  return host
}

/** Page code: every file input the studio clicks from now on receives the File that `fileJs` (an
 *  expression, awaited in the page) makes. The test channel does not drive the page's own chooser. */
export function chooseFiles(fileJs) {
  return `
    window.kpChosen = await (${fileJs})
    if (!window.kpAnswersFiles) {
      window.kpAnswersFiles = true
      const click = HTMLInputElement.prototype.click
      HTMLInputElement.prototype.click = function () {
        if (this.type !== 'file' || !window.kpChosen) return click.call(this)
        const dt = new DataTransfer()
        dt.items.add(window.kpChosen)
        this.files = dt.files
        this.dispatchEvent(new Event('change'))
      }
    }`
}

/** A page expression: a File holding `bytes` (a Buffer), sent as base64. */
export const fileOf = (bytes, name, type) =>
  `new File([Uint8Array.from(atob(${JSON.stringify(bytes.toString('base64'))}), (c) => c.charCodeAt(0))], ${JSON.stringify(name)}, { type: ${JSON.stringify(type)} })`

/** The root window of the host's X server as a PNG file. */
export function screenshot(host, file) {
  execFileSync('import', ['-display', host.display, '-window', 'root', file], { env: { ...process.env, XAUTHORITY: host.xauthority } })
  return file
}

/** [r, g, b] of one pixel of a PNG file. */
export function pixel(file, x, y) {
  const out = execFileSync('convert', [file, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']).toString()
  const m = /\((\d+),(\d+),(\d+)/.exec(out.split('\n')[1])
  return m.slice(1, 4).map(Number)
}

/** Process ids `pgrep` finds for `args` (none: an empty list). */
export function processIds(args) {
  try {
    return execFileSync('pgrep', args, { encoding: 'utf8' }).split('\n').filter(Boolean)
  } catch {
    return []
  }
}

/** The running host started from `exe` (a copy of its own, so no other test's host matches) and the
 *  web process that renders its page. */
export function hostProcesses(exe) {
  const [host] = processIds(['-f', `^${exe}`]) // the host itself, not xvfb-run naming it
  const [web] = host ? processIds(['-P', host, '-f', 'WebKitWebProcess']) : []
  return { host, web }
}

export function xprop(host, xid, property) {
  return execFileSync('xprop', ['-display', host.display, '-id', String(xid), property], {
    env: { ...process.env, XAUTHORITY: host.xauthority } }).toString()
}
