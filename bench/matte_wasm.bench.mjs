// Matte refinement in engine.wasm under Node, as the "recorte" worker runs it: a 2048 × 1536 photo-like
// picture (a disc with hair-like strands over a noisy, shaded background, a face box on it) and a
// 1024 × 768 model mask. Measured: the refined matte (guided mask + edge refinement + face repairs +
// corrected colours, goal ≤ 800 ms) against the guided mask alone in the same run (the peer: the
// same call without refinement), processor time, best of 3.
//   node bench/matte_wasm.bench.mjs [wasm build dir]
import { engineError, loadEngine } from './wasm_engine.mjs'

const m = await loadEngine(process.argv[2])
const W = 2048, H = 1536, MW = 1024, MH = 768

const cx = 1024, cy = 820, r = 430
const dirs = Array.from({ length: 40 }, (_, k) => [Math.cos(-2.9 + k * 0.06), Math.sin(-2.9 + k * 0.06)])
function inside(x, y) {
  const dx = x - cx, dy = y - cy
  if (dx * dx + dy * dy <= r * r) return true
  if (dy > 0) return false
  for (const [ux, uy] of dirs) {
    const t = dx * ux + dy * uy
    if (t > r * 0.9 && t < r * 1.4 && Math.abs(-dx * uy + dy * ux) <= 1) return true
  }
  return false
}
const px = new Uint8Array(W * H * 4)
const truth = new Uint8Array(W * H)
let state = 0x1357
for (let y = 0; y < H; y++)
  for (let x = 0; x < W; x++) {
    let n = 0
    for (let s = 0; s < 4; s++) n += inside(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1)) ? 1 : 0
    const a = n / 4
    truth[y * W + x] = Math.round(a * 255)
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    const noise = ((state >>> 24) % 13) - 6
    const bg = [60 + (x * 120) / W + noise, 140 + noise, 200 - (y * 60) / H + noise]
    const fg = [70, 45, 35]
    px.set([...[0, 1, 2].map((c) => Math.max(0, Math.min(255, Math.round(fg[c] * a + bg[c] * (1 - a))))), 255], (y * W + x) * 4)
  }
const prob = new Uint8Array(MW * MH)
for (let y = 0; y < MH; y++)
  for (let x = 0; x < MW; x++) {
    let s = 0
    for (let dy = 0; dy < 2; dy++) for (let dx = 0; dx < 2; dx++) s += truth[(2 * y + dy) * W + 2 * x + dx]
    prob[y * MW + x] = Math.round(s / 4)
  }

const enc = new TextEncoder()
function withBytes(bytes, body) {
  const p = m._malloc(Math.max(1, bytes.length)) >>> 0
  m.HEAPU8.set(bytes, p)
  try { return body(p, bytes.length) } finally { m._free(p) }
}
const face = { x0: 0.45, y0: 0.45, x1: 0.55, y1: 0.62, score: 0.9 }
function matte(matting) {
  const json = JSON.stringify({ recipe: { ops: [{ kind: 'ai', w: MW, h: MH, matting, face }], refine: { strength: 50 } }, frame: null })
  withBytes(px, (p) => withBytes(enc.encode(json), (j, l) => withBytes(prob, (mp, ml) => {
    if (m._kp_cutout_matte(p, W, H, j, l, mp, ml) !== 0) throw new Error(engineError(m))
  })))
  const head = new DataView(m.HEAPU8.buffer, m._kp_result_ptr() >>> 0, 20)
  const stats = { bandPixels: head.getUint32(0, true), refined: head.getUint32(4, true), fallback: head.getUint32(12, true) }
  m._kp_result_release()
  return stats
}
const cpu = () => process.cpuUsage().user / 1000
function time(body) {
  let best = Infinity
  for (let i = 0; i < 3; i++) {
    const t = cpu()
    body()
    best = Math.min(best, cpu() - t)
  }
  return best
}
let stats
const refined = time(() => (stats = matte(true)))
const guided = time(() => matte(false))
console.log(`2048 x 1536 matte in wasm (processor ms, best of 3); band ${stats.bandPixels} px, patch ${stats.refined} px, fallback ${stats.fallback}`)
console.log(`refined matte (guided + refinement + repairs + colours) ${refined.toFixed(0).padStart(6)} ms   goal <= 800 ms`)
console.log(`peer: guided mask alone                                 ${guided.toFixed(0).padStart(6)} ms   ratio refined/guided ${(refined / guided).toFixed(2)}`)
