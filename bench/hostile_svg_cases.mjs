// What the hostile-SVG benchmarks share, in Chromium and in the desktop host: the files opened (a plain
// PNG as the peer, the nested <use> bomb, a million tiny paths), the page's stall probe (the largest gap
// between animation frames), the resident memory of a process tree, and the printed table.
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { drawn, writeFixture } from '../tests/e2e/support/fixtures.mjs'
import { millionPaths, useBomb } from '../tests/e2e/support/hostile_svgs.mjs'

/** Each case: its label, the file on disk, the size the image panel shows once the artwork is open,
 *  and, for generated SVGs, the generator (self-contained, so a page can run it too). */
export function hostileCases() {
  return [
    { label: 'PNG 300 × 200 (par)', path: drawn('par.png'), size: '300 × 200 px' },
    { label: 'bomba <use> (40 níveis)', path: writeFixture('bomba-use.svg', useBomb()), size: '100 × 100 px', make: useBomb },
    { label: 'um milhão de caminhos', path: writeFixture('um-milhao.svg', millionPaths()), size: '1000 × 1000 px', make: millionPaths },
  ]
}

/** Resident memory of `pid` and all its descendants, in MiB. */
export function treeRssMiB(pid) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).toString().trim().split('\n').map((l) => l.trim().split(/\s+/).map(Number))
  const children = new Map()
  for (const [p, pp] of rows) children.set(pp, [...(children.get(pp) ?? []), p])
  const rss = new Map(rows.map(([p, , r]) => [p, r]))
  let total = 0
  for (const stack = [pid]; stack.length; ) {
    const p = stack.pop()
    total += rss.get(p) ?? 0
    stack.push(...(children.get(p) ?? []))
  }
  return total / 1024
}

/** Samples `treeRssMiB(pid)` every 50 ms; `stop()` gives the peak. */
export function peakSampler(pid) {
  let peak = treeRssMiB(pid)
  const timer = setInterval(() => (peak = Math.max(peak, treeRssMiB(pid))), 50)
  return { stop: () => (clearInterval(timer), peak) }
}

/** Runs in the page: starts recording the largest gap between animation frames. */
export function startStallProbe() {
  window.__stall = { last: performance.now(), worst: 0, on: true }
  const tick = () => {
    const now = performance.now()
    window.__stall.worst = Math.max(window.__stall.worst, now - window.__stall.last)
    window.__stall.last = now
    if (window.__stall.on) requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
}

/** Runs in the page: stops the probe and returns the largest gap in ms (a gap still open counts). */
export function stopStallProbe() {
  window.__stall.on = false
  return Math.max(window.__stall.worst, performance.now() - window.__stall.last)
}

export function printTable(title, rows) {
  console.log(`entrada                       MB   abrir ms  maior bloqueio ms  ${title}`)
  for (const { c, ms, stall, peak } of rows) {
    const mb = (readFileSync(c.path).length / 1e6).toFixed(1)
    console.log(`${c.label.padEnd(28)} ${mb.padStart(5)} ${ms.toFixed(0).padStart(10)} ${stall.toFixed(0).padStart(18)} ${peak.toFixed(0).padStart(title.length + 2)}`)
  }
}
