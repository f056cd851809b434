// Hostile SVG files opened in the real studio in the desktop host (the test host under Xvfb): the
// nested <use> bomb and a file of a million tiny paths, against a plain 300 × 200 PNG in the same run.
// Each file opens in a fresh host, once its example is showing, through the studio's own open button
// (a new tab); the page's file input receives the file as the system chooser would hand it over (the
// chooser itself is GTK's and is not timed). For each: the time until the image panel shows the
// artwork, the longest stall of the page's thread (the largest gap between animation frames) and the
// peak resident memory of the host process and all its children (WebKit's web and network
// processes), sampled every 50 ms. Needs the test host built with the current interface (make native).
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { basename } from 'node:path'
import { chooseFiles, fileOf, startHost } from '../tests/e2e/host_harness.mjs'
import { hostileCases, peakSampler, printTable, startStallProbe, stopStallProbe } from './hostile_svg_cases.mjs'

/** The host executable under xvfb-run's process `root` (Xvfb, its sibling, is not counted). */
function hostPid(root) {
  const rows = execFileSync('ps', ['-e', '-o', 'pid=,ppid=,comm=']).toString().trim().split('\n').map((l) => l.trim().split(/\s+/))
  for (const stack = [root]; stack.length; ) {
    const p = stack.pop()
    for (const [pid, ppid, comm] of rows) {
      if (Number(ppid) !== p) continue
      if (comm.startsWith('kolmipro-deskto')) return Number(pid)
      stack.push(Number(pid))
    }
  }
  throw new Error('the host process was not found')
}

async function waitFor(host, js, timeoutMs) {
  for (const end = performance.now() + timeoutMs; performance.now() < end; ) {
    if (await host.eval(`return ${js}`)) return
    await new Promise((r) => setTimeout(r, 50))
  }
  throw new Error(`timeout waiting for ${js}`)
}

// Waits until the studio has finished starting (the engine compiled, the page drawing frames
// steadily): a second whose longest frame gap is under 100 ms.
async function settle(host) {
  for (let i = 0; i < 60; i++) {
    await host.eval(`(${startStallProbe})()`)
    await new Promise((r) => setTimeout(r, 1000))
    if ((await host.eval(`return (${stopStallProbe})()`)) < 100) return
  }
  throw new Error('the studio never settled after starting')
}

// Puts the file in the page before timing starts: generated SVGs are made there by the same
// generator, other files travel as base64. The next file input the studio clicks receives it.
function armFileInput(c) {
  const type = c.path.endsWith('.svg') ? 'image/svg+xml' : 'image/png'
  if (!c.make) return chooseFiles(fileOf(readFileSync(c.path), basename(c.path), type))
  return chooseFiles(`new File([(${c.make})()], ${JSON.stringify(basename(c.path))}, { type: ${JSON.stringify(type)} })`)
}

async function open(c) {
  const host = await startHost({ ready: "document.querySelector('.image-panel button.primary') !== null" })
  try {
    await waitFor(host, "document.querySelector('.image-name')?.textContent.startsWith('Exemplo')", 120_000) // a first start opens the example
    await settle(host)
    await host.eval(armFileInput(c))
    await host.eval(`(${startStallProbe})()`)
    const memory = peakSampler(hostPid(host.pid))
    const start = performance.now()
    await host.eval("document.querySelector('.image-panel button.primary').click()")
    const name = JSON.stringify(basename(c.path))
    const size = JSON.stringify(`${c.size} · fica neste computador; nada é enviado.`)
    await waitFor(host, `document.querySelector('.image-name')?.textContent === ${name} && document.querySelector('.image-size')?.textContent === ${size}`, 180_000)
    const ms = performance.now() - start
    const peak = memory.stop()
    const stall = await host.eval(`return (${stopStallProbe})()`)
    return { c, ms, stall, peak }
  } finally {
    await host.stop()
  }
}

const rows = []
for (const c of hostileCases()) rows.push(await open(c))
printTable('pico janela MiB', rows)
