// Colour removal in engine.wasm under Node, as the "recorte" worker runs it, on a 2048 × 2048 flat
// logo with JPEG-like noise: the first keep mask of a colour (distance map + flood), the next one
// after a tolerance change (map cached, only thresholds move: the slider's case, goal ≤ 100 ms), and
// the whole render of the recipe (mask, smoothing, edge colours). Peer in the same run: ImageMagick's
// flood fill with -fuzz on the same pixels (convert, one process, its own time as it reports it).
//   node bench/cutout_wasm.bench.mjs [wasm build dir]
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

const root = fileURLToPath(new URL('..', import.meta.url))
const engineDir = join(resolve(process.argv[2] ?? join(root, 'build/wasm')), 'engine')
const { default: createEngine } = await import(pathToFileURL(join(engineDir, 'engine.mjs')).href)
const m = await createEngine({ wasmBinary: readFileSync(join(engineDir, 'engine.wasm')) })
const enc = new TextEncoder()

const S = 2048
function logo() {
  const px = new Uint8Array(S * S * 4)
  let state = 0x2468ace
  for (let y = 0; y < S; y++)
    for (let x = 0; x < S; x++) {
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0
      const n = ((state >>> 24) & 7) - 3 // ±3 of noise
      const d = Math.hypot(x - 1024, y - 1024)
      const inRing = d < 800 && d > 600, inBar = x > 300 && x < 1750 && Math.abs(y - 1024) < 60
      const c = inRing ? [200, 20, 30] : inBar ? [16, 64, 160] : [250, 250, 250]
      px.set([c[0] + n, c[1] + n, c[2] + n, 255].map((v) => Math.max(0, Math.min(255, v))), (y * S + x) * 4)
    }
  return px
}

function call(name, ...args) {
  if (m[name](...args) !== 0) throw new Error(name)
}
function withBytes(bytes, body) {
  const p = m._malloc(bytes.length) >>> 0
  m.HEAPU8.set(bytes, p)
  try { return body(p, bytes.length) } finally { m._free(p) }
}
const cpu = () => process.cpuUsage().user / 1000
function time(body) {
  let best = Infinity
  for (let i = 0; i < 3; i++) {
    const t = cpu()
    body(i)
    best = Math.min(best, cpu() - t)
  }
  return best
}

const px = logo()
const handle = withBytes(px, (p) => {
  call('_kp_cutout_open', p, S, S, 0, 0, 0, 0, 0)
  return JSON.parse(new TextDecoder().decode(m.HEAPU8.slice(m._kp_result_ptr() >>> 0, (m._kp_result_ptr() >>> 0) + m._kp_result_size())))
    .handle
})
const op = (tolerance, hex = '#fafafa') => ({ kind: 'color', hex, seed: { x: 0.001, y: 0.001 }, tolerance, softness: 45, cleanup: 50, mode: 'connected' })
const preview = (json) => withBytes(enc.encode(json), (j, l) => call('_kp_cutout_draft_preview', handle, j, l, 0, 0))
const empty = { ops: [], strokes: [], refine: {} }
// A new colour each round, so the first mask always builds its distance map.
const first = time((i) => preview(JSON.stringify({ recipe: empty, drafts: [op(25, ['#fafafa', '#f9f9f9', '#fbfbfb'][i])] })))
let tol = 20
const slider = time(() => preview(JSON.stringify({ recipe: empty, drafts: [op(tol++)] })))
const recipe = { ops: [op(25)], strokes: [], refine: { smooth: 25, contract: 0, expand: 0, defringe: 60, strength: 50 } }
let key = 0
const render = time(() => withBytes(enc.encode(JSON.stringify({ recipe, maskKey: `m${key}`, refinedKey: `r${key++}` })), (j, l) => call('_kp_cutout_render', handle, j, l, 0, 0)))

const dir = mkdtempSync(join(tmpdir(), 'kp-cutout-bench-'))
let peer
try {
  writeFileSync(join(dir, 'in.rgba'), px)
  const t = Date.now()
  execFileSync('convert', ['-size', `${S}x${S}`, '-depth', '8', `rgba:${join(dir, 'in.rgba')}`, '-alpha', 'set', '-channel', 'RGBA',
    '-fuzz', '10%', '-fill', 'none', '-floodfill', '+0+0', '#fafafa', `rgba:${join(dir, 'out.rgba')}`])
  peer = Date.now() - t
} finally {
  rmSync(dir, { recursive: true, force: true })
}
console.log(`2048 x 2048 colour removal in wasm (processor ms, best of 3) | peer: convert -floodfill (wall ms, with its file I/O)`)
console.log(`first keep mask (distance map + flood + cleanup) ${first.toFixed(0).padStart(6)} ms`)
console.log(`keep mask after a tolerance change (map cached)   ${slider.toFixed(0).padStart(6)} ms   goal <= 100 ms`)
console.log(`whole render of the recipe (RGBA)                 ${render.toFixed(0).padStart(6)} ms`)
console.log(`peer flood fill                                   ${String(peer).padStart(6)} ms   ratio first/peer ${(first / peer).toFixed(2)}`)
