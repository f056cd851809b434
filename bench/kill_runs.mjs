// Kill runs: the working session against processes that die while it writes. Three series, each on
// storage of its own: the desktop window's web process killed (the window reloads the page itself),
// the whole desktop host killed with SIGKILL and started again, and Chromium's browser process killed
// and launched again on the same profile. Each series opens three artworks, crops one and moves the
// halftone ruling of another, then repeats: change something (a new crop, a new ruling, a fourth
// artwork opened or closed), kill at a random moment within the save's window, start again and read
// what came back. Printed per series: runs, restored fully (the change kept), restored with the
// previous committed state, lost (missing or mixed tabs, a half-written tab), unable to start.
// Long (minutes): not part of `make test`. `node bench/kill_runs.mjs [runs] [series…]`.
import { execFileSync } from 'node:child_process'
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { chooseFiles, copiedHost, fileOf, hostProcesses, startHost, tempDir } from '../tests/e2e/host_harness.mjs'
import { browserPid, launchProfile } from '../tests/e2e/support/browser.mjs'
import { dir } from '../tests/e2e/support/fixtures.mjs'
import { ROOT, startServer } from '../tests/e2e/support/server.mjs'

const RUNS = Number(process.argv[2] ?? 20)
const SERIES = process.argv.slice(3).length ? process.argv.slice(3) : ['web', 'host', 'chromium']
// The save runs 0-700 ms after a change; the kill lands before, during or after it. Opening the large
// artwork first decodes it (a second or more), so its window is longer.
const KILL_WITHIN_MS = { crop: 1500, ruling: 1500, close: 1500, open: 4000 }
const STUDIO = "document.querySelector('.studio') !== null"

function artwork(name, size) {
  const path = join(dir, name)
  execFileSync('convert', ['-size', size, 'plasma:', '-fill', '#246', '-draw', 'circle 200,150 200,40', path])
  const bytes = readFileSync(path)
  return { name, bytes, file: fileOf(bytes, name, 'image/png') }
}
const arts = [artwork('um.png', '900x600'), artwork('dois.png', '700x700'), artwork('tres.png', '600x800')]
const extra = artwork('quatro.png', '1800x1200') // the largest: its file write takes longest

// Page code shared by both windows (bodies of async functions).
const q = (s) => JSON.stringify(s)
/** What the session store holds, as JSON text (its keys in a fixed order): per stored tab in order,
 *  name, file size, ruling, applied crop, versions ('null' when nothing is stored). A file or
 *  snapshot that does not belong to the manifest's writer reads as missing. */
const STORED = `
  const db = await new Promise((ok, fail) => { const r = indexedDB.open('kolmipro-projetos'); r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error) })
  try {
    if (!db.objectStoreNames.contains('sessao')) return 'null'
    const all = await new Promise((ok, fail) => { const r = db.transaction('sessao', 'readonly').objectStore('sessao').getAll(); r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error) })
    const by = new Map(all.map((r) => [r.id, r]))
    const m = by.get('session')
    if (!m) return 'null'
    return JSON.stringify({ active: m.tabs.find((t) => t.id === m.active)?.name ?? null, tabs: m.tabs.map((t) => {
      const f = by.get('file-' + t.id), s = by.get('tab-' + t.id)
      const v = s && s.epoch === m.epoch ? s.value : null
      return { name: t.name, size: f && f.epoch === m.epoch ? f.file.size : null, lpi: v?.extra?.cfg?.lpi ?? null,
        crop: JSON.stringify(v?.extra?.crop?.applied ?? null), versions: v?.extra?.versions?.list.length ?? 0 }
    }) })
  } finally { db.close() }`
const TAB_NAMES = "[...document.querySelectorAll('.tab .tab-name')].map((t) => t.textContent)"
const BADGE = "(document.querySelector('.session-badge')?.textContent ?? '')"
const clickText = (selector, text) =>
  `[...document.querySelectorAll(${q(selector)})].find((e) => e.textContent.includes(${q(text)})).click()`

const openArt = (a) => `${chooseFiles(a.file)}
  const b = document.querySelector('.new-tab') ?? [...document.querySelectorAll('.image-panel button')].find((e) => /Enviar imagem|Abrir outra arte/.test(e.textContent))
  b.click()`
/** The tab `name` is the active one and its picture is in the viewer. */
const shown = (name) => `document.querySelector('.tab.active .tab-name')?.textContent === ${q(name)} && [...document.querySelectorAll('[aria-label]')].some((e) => /^${name.replace('.', '\\.')}[.:]/.test(e.getAttribute('aria-label')))`
const ACTIVE_SHOWN = `(() => { const n = document.querySelector('.tab.active .tab-name')?.textContent; return !!n && [...document.querySelectorAll('[aria-label]')].some((e) => e.getAttribute('aria-label').startsWith(n + '.') || e.getAttribute('aria-label').startsWith(n + ':')) })()`
const showTab = (name) => `[...document.querySelectorAll('.tab')].find((t) => t.querySelector('.tab-name').textContent === ${q(name)}).click()`
const openTool = (tool) => `if (!document.querySelector('.rail-tool.active')?.textContent.includes(${q(tool)})) ${clickText('.rail-tool', tool)}`
/** The crop editor on the active tab (adjusting the applied crop when there is one). */
const CROP_EDITOR = `if (!document.querySelector('.crop-draft')) [...document.querySelectorAll('.crop-panel button')].find((b) => /Ajustar recorte|Recortar imagem/.test(b.textContent)).click()`
/** Moves the draft's lower right corner `steps` × 5 % (negative: inwards) and applies: one change. */
const cropBy = (steps) => `
  const d = document.querySelector('.crop-draft')
  const key = (k, more = {}) => d.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...more }))
  const drawn = () => new Promise((r) => setTimeout(r, 30)) // each key moves the draft as last drawn
  for (let i = 0; i < ${Math.abs(steps)}; i++) {
    for (const k of ${q(steps < 0 ? ['ArrowLeft', 'ArrowUp'] : ['ArrowRight', 'ArrowDown'])}) { key(k, { altKey: true, shiftKey: true }); await drawn() }
  }
  key('Enter')`
const setRuling = (lpi) => `
  const r = document.querySelector('input[aria-label="Linhatura (LPI)"]')
  r.value = ${q(String(lpi))}
  r.dispatchEvent(new Event('input', { bubbles: true }))`
const closeTab = (name) =>
  `[...document.querySelectorAll('.tab')].find((t) => t.querySelector('.tab-name').textContent === ${q(name)}).querySelector('.tab-close').click()`

/** Polls the page expression `js` every 100 ms until true (a page that is reloading answers false). */
async function poll(w, js, what, ms = 90000) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    if (await w.eval(`return ${js}`).catch(() => false)) return
  }
  const seen = await w.eval(`return { tabs: ${TAB_NAMES}, image: document.querySelector('.image-name')?.textContent, dialog: document.querySelector('[role=dialog]')?.textContent, text: document.querySelector('.studio')?.innerText.slice(0, 600), status: document.querySelector('.action-status')?.textContent }`).catch((e) => e.message)
  throw new Error(`timeout waiting for ${what} (${JSON.stringify(seen)})`)
}

// Both windows behind one face: eval (an async function body), waitFor (an expression), kill, start.
function hostWindow(killWhole) {
  const home = tempDir('kp-kill-home-')
  const env = { XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') }
  const { exe } = copiedHost()
  let host = null
  let loads = 0
  const w = {
    name: killWhole ? 'host SIGKILL' : 'web process',
    async start() {
      if (!host) {
        host = await startHost({ exe, env, ready: STUDIO })
      } else {
        // the window reloads its crashed page by itself
        await host.waitEvent((m) => m.event === 'load' && host.events.filter((e) => e.event === 'load').length > loads, 60000)
        await w.waitFor(STUDIO, 'the studio', 60000)
      }
      loads = host.events.filter((e) => e.event === 'load').length
    },
    eval: (js) => host.eval(js),
    waitFor: (js, what, ms) => poll(w, js, what, ms),
    async kill() {
      const { host: hostPid, web } = hostProcesses(exe)
      if (killWhole) {
        process.kill(Number(hostPid), 'SIGKILL')
        await host.exited
        host = null
      } else {
        process.kill(Number(web), 'SIGKILL')
      }
    },
    async close() { await host?.stop() },
  }
  return w
}

async function chromiumWindow() {
  // a copy of the built studio: a rebuild of build/ui-dist meanwhile would empty it under the series
  const root = join(tempDir('kp-kill-ui-'), 'ui-dist') + '/'
  cpSync(ROOT, root, { recursive: true })
  const { server, url } = await startServer(root)
  const profile = mkdtempSync(join(tmpdir(), 'kp-kill-profile-'))
  let b = null
  const w = {
    name: 'Chromium',
    async start() {
      b = await launchProfile(profile)
      await b.page.goto(url)
      await w.waitFor(STUDIO, 'the studio', 60000)
    },
    eval: (js) => b.page.evaluate(`(async () => { ${js} })()`),
    waitFor: (js, what, ms) => poll(w, js, what, ms),
    async kill() {
      process.kill(browserPid(profile), 'SIGKILL')
      await b.context.close().catch(() => {})
      b = null
    },
    async close() {
      await b?.context.close()
      server.close()
      rmSync(profile, { recursive: true, force: true })
    },
  }
  return w
}

/** The stored session once the page has settled: saved, and the same on two reads apart. Also
 *  checks that the tab strip shows the stored tabs. */
async function settled(w) {
  await w.waitFor(`${BADGE}.startsWith('Salvo às') && localStorage.getItem('kp:sessao-restaurando') === null`, 'the session saved', 60000)
  let last = null
  for (let i = 0; i < 40; i++) {
    const now = await w.eval(STORED)
    if (now === last && (await w.eval(`return ${BADGE}.startsWith('Salvo às')`))) {
      const stored = JSON.parse(now)
      const shown = await w.eval(`return ${TAB_NAMES}`)
      return { stored, shown }
    }
    last = now
    await new Promise((r) => setTimeout(r, 400))
  }
  throw new Error(`the session never settled (${await w.eval(`return ${BADGE}`).catch(() => '')}: ${last})`)
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b)
const without = (s, name) => ({ ...s, tabs: s.tabs.filter((t) => t.name !== name) })

/** The next change: what it does in the page and whether a stored session `r` holds it over `s0`. */
function change(run, s0) {
  const has = s0.tabs.some((t) => t.name === extra.name)
  const kind = ['crop', 'ruling', has ? 'close' : 'open'][run % 3]
  const um = s0.tabs.find((t) => t.name === 'um.png')
  const rest = (r, name) => same(without(r, name).tabs, without(s0, name).tabs)
  if (kind === 'crop') {
    const steps = JSON.parse(um.crop)?.w > 0.6 ? -2 : 2
    return { kind, tab: 'um.png', tool: 'Recortar', before: CROP_EDITOR, js: cropBy(steps),
      kept: (r) => rest(r, 'um.png') && r.tabs.find((t) => t.name === 'um.png')?.crop !== um.crop && same(r.tabs.map((t) => t.name), s0.tabs.map((t) => t.name)) }
  }
  if (kind === 'ruling') {
    const lpi = 20 + (run % 40)
    const fixed = lpi === s0.tabs.find((t) => t.name === 'dois.png').lpi ? lpi + 1 : lpi
    return { kind, tab: 'dois.png', tool: 'Halftone', before: clickText('.ht-tabs button', 'Pontos e tamanho'), js: setRuling(fixed),
      kept: (r) => rest(r, 'dois.png') && r.tabs.find((t) => t.name === 'dois.png')?.lpi === fixed && same(r.tabs.map((t) => t.name), s0.tabs.map((t) => t.name)) }
  }
  if (kind === 'open') {
    return { kind, tab: 'tres.png', js: openArt(extra),
      kept: (r) => same(without(r, extra.name).tabs, s0.tabs) && r.tabs.at(-1).name === extra.name && r.tabs.at(-1).size === extra.bytes.length }
  }
  return { kind, tab: 'tres.png', js: closeTab(extra.name), kept: (r) => same(r.tabs, without(s0, extra.name).tabs) }
}

async function series(w) {
  const counts = { runs: 0, full: 0, previous: 0, lost: 0, unable: 0, killedWhileSaving: 0 }
  const kinds = {} // the same counts per kind of change
  const notes = []
  await w.start()
  await w.waitFor(STUDIO, 'the studio')
  for (const a of arts) {
    await w.eval(openArt(a))
    await w.waitFor(shown(a.name), `${a.name} open`)
  }
  await w.eval(showTab('um.png'))
  await w.waitFor(shown('um.png'), 'um.png shown')
  await w.eval(openTool('Recortar'))
  await w.waitFor("document.querySelector('.crop-panel') !== null", 'the crop panel')
  await w.eval(CROP_EDITOR)
  await w.waitFor("document.querySelector('.crop-draft') !== null", 'the crop editor')
  await w.eval(cropBy(-3))
  await w.waitFor("document.querySelector('.crop-panel')?.textContent.includes('Recorte aplicado')", 'the crop applied')
  await w.eval(showTab('dois.png'))
  await w.waitFor(shown('dois.png'), 'dois.png shown')
  await w.eval(openTool('Halftone'))
  await w.waitFor("document.querySelector('.ht-tabs') !== null", 'the halftone panel')
  await w.eval(clickText('.ht-tabs button', 'Pontos e tamanho'))
  await w.waitFor('document.querySelector(\'input[aria-label="Linhatura (LPI)"]\') !== null', 'the ruling slider')
  await w.eval(setRuling(24))
  let { stored: s0 } = await settled(w)
  for (let run = 0; run < RUNS; run++) {
    const c = change(run, s0)
    await w.eval(showTab(c.tab))
    await w.waitFor(shown(c.tab), `${c.tab} shown`)
    if (c.tool) {
      await w.eval(openTool(c.tool))
      await w.waitFor(c.tool === 'Recortar' ? "document.querySelector('.crop-panel') !== null" : "document.querySelector('.ht-tabs') !== null", `the ${c.tool} panel`)
    }
    if (c.before) await w.eval(c.before)
    if (c.kind === 'crop') await w.waitFor("document.querySelector('.crop-draft') !== null", 'the crop editor')
    if (c.kind === 'ruling') await w.waitFor('document.querySelector(\'input[aria-label="Linhatura (LPI)"]\') !== null', 'the ruling slider')
    ;({ stored: s0 } = await settled(w)) // the committed state before the change
    await w.eval(c.js)
    await new Promise((r) => setTimeout(r, Math.random() * KILL_WITHIN_MS[c.kind]))
    if ((await w.eval(`return ${BADGE}`).catch(() => '')) === 'Salvando…') counts.killedWhileSaving++
    await w.kill()
    counts.runs++
    let after
    try {
      await w.start()
      await w.waitFor(ACTIVE_SHOWN, 'the restored tabs', 60000)
      after = await settled(w)
    } catch (e) {
      counts.unable++
      notes.push(`run ${run} (${c.kind}): the studio did not come back: ${e.message}`)
      break // the series cannot go on from a studio that does not start
    }
    const r = after.stored
    const shownOk = same(after.shown, r.tabs.map((t) => t.name))
    const outcome = !shownOk ? 'lost' : same(r.tabs, s0.tabs) ? 'previous' : c.kept(r) ? 'full' : 'lost'
    counts[outcome]++
    kinds[c.kind] ??= { full: 0, previous: 0, lost: 0 }
    kinds[c.kind][outcome]++
    if (outcome === 'lost') notes.push(`run ${run} (${c.kind}): before ${JSON.stringify(s0)} after ${JSON.stringify(r)} shown ${JSON.stringify(after.shown)}`)
    s0 = r
  }
  await w.close()
  notes.push(`by change: ${Object.entries(kinds).map(([k, n]) => `${k} ${n.full} fully / ${n.previous} previous / ${n.lost} lost`).join(', ')}`)
  return { counts, notes }
}

const makers = { web: () => hostWindow(false), host: () => hostWindow(true), chromium: chromiumWindow }
const table = []
for (const name of SERIES) {
  const w = await makers[name]()
  const started = Date.now()
  let result
  try {
    result = await series(w)
  } catch (e) {
    await w.close().catch(() => {})
    result = { counts: { error: e.message }, notes: [] }
  }
  const seconds = Math.round((Date.now() - started) / 1000)
  table.push({ series: w.name, ...result.counts, seconds })
  for (const n of result.notes) console.log(`${w.name}: ${n}`)
  console.log(JSON.stringify(table.at(-1)))
}
console.log('\nseries         runs  restored fully  previous state  lost  unable to start  killed while "Salvando…"')
for (const t of table) {
  if (t.error) console.log(`${t.series.padEnd(14)} failed: ${t.error}`)
  else console.log(`${t.series.padEnd(14)} ${String(t.runs).padStart(4)}  ${String(t.full).padStart(14)}  ${String(t.previous).padStart(14)}  ${String(t.lost).padStart(4)}  ${String(t.unable).padStart(15)}  ${String(t.killedWhileSaving).padStart(8)}`)
}
process.exit(table.some((t) => t.error || t.lost || t.unable) ? 1 : 0)
