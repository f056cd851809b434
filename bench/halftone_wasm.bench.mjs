// The halftone print export in engine.wasm under Node against the same code built natively, on the
// same 25 × 30 cm art in the same run (bench/halftone_bench.cpp makes the image and the native
// numbers). The PNG bytes must be identical; goal: wasm ≤ 2.5 × native. Times are processor time.
// Then the selective halftone's live-preview steps on the 1600-px analysis of that art: the first
// plan (difference signal computed), a levels-only change (signal from the cache; goal ≤ 80 ms) and
// the painting of a 1200 × 900 preview.
//   node bench/halftone_wasm.bench.mjs [wasm build dir] [native halftone_bench]
// (defaults: build/wasm and build/native/bench/halftone_bench).
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { pathToFileURL } from 'node:url'

const [wasmDir = 'build/wasm', nativeBench = 'build/native/bench/halftone_bench'] = process.argv.slice(2)
const engineDir = resolve(wasmDir, 'engine')
const { default: createEngine } = await import(pathToFileURL(join(engineDir, 'engine.mjs')).href)
const m = await createEngine({ wasmBinary: readFileSync(join(engineDir, 'engine.wasm')) })
const decoder = new TextDecoder()

function cpuMs() {
  const u = process.cpuUsage()
  return (u.user + u.system) / 1000
}
function call(name, ...args) {
  if (m[name](...args) !== 0) {
    const p = m._kp_error_message() >>> 0
    let end = p
    while (m.HEAPU8[end] !== 0) ++end
    throw new Error(decoder.decode(m.HEAPU8.subarray(p, end)))
  }
  const r = m._kp_result_ptr() >>> 0
  const bytes = m.HEAPU8.slice(r, r + (m._kp_result_size() >>> 0))
  m._kp_result_release()
  return bytes
}
function withText(text, f) {
  const bytes = new TextEncoder().encode(text)
  const p = m._malloc(bytes.length) >>> 0
  m.HEAPU8.set(bytes, p)
  try {
    return f(p, bytes.length)
  } finally {
    m._free(p)
  }
}
function fnv1a(bytes) {
  let h = 0xcbf29ce484222325n
  for (const b of bytes) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n)
  return h.toString(16).padStart(16, '0')
}

const dir = mkdtempSync(join(tmpdir(), 'kp-halftone-bench-'))
try {
  const native = JSON.parse(execFileSync(nativeBench, ['--dump', dir], { encoding: 'utf8' }))
  const px = readFileSync(join(dir, 'working.rgba'))
  const p = m._malloc(px.length) >>> 0
  m.HEAPU8.set(px, p)
  const { sid } = JSON.parse(decoder.decode(call('_kp_halftone_source_add', p, native.w, native.h, 0, 18)))
  m._free(p)
  console.log('Exportação 25 × 30 cm pedida a 600 DPI (379 DPI, 3730 × 4476 px), tempo de processador')
  for (const mode of ['mono', 'color']) {
    const settings = JSON.stringify({ processing: mode, widthCm: 25, dpi: 600, inkColor: '#000000', shirtColor: '#ffffff' })
    let t0 = cpuMs()
    const plan = JSON.parse(decoder.decode(withText(settings, (q, n) => call('_kp_halftone_plan_build', sid, q, n, 30))))
    const planMs = cpuMs() - t0
    t0 = cpuMs()
    const png = call('_kp_halftone_print_png', plan.pid, 600)
    const exportMs = cpuMs() - t0 + planMs
    call('_kp_halftone_plan_release', plan.pid)
    const same = fnv1a(png) === native[mode].hash
    const n = native[mode]
    console.log(`  ${mode.padEnd(5)} plano ${planMs.toFixed(1).padStart(7)} ms (nativo ${n.plan.toFixed(1)})` +
      `  exportação ${exportMs.toFixed(1).padStart(7)} ms (nativo ${n.export.toFixed(1)})` +
      `  wasm/nativo ${(exportMs / n.export).toFixed(2)} (meta ≤ 2,5)  PNG ${same ? 'idêntico' : 'DIFERENTE'}`)
    if (!same) process.exitCode = 1
  }
  console.log('Seletivo na análise de 1600 px (tecido branco), tempo de processador')
  const preview = m._malloc(1200 * 900 * 4) >>> 0
  // The white point moves twice, then the black point (which moves the removed pixels, so the reach is
  // worked out again).
  const steps = [['primeiro plano', 195, 30], ['só níveis', 185, 30], ['só níveis', 175, 30], ['só níveis', 175, 40]]
  for (const [label, levelWhite, levelBlack] of steps) {
    const settings = JSON.stringify({ processing: 'selective', widthCm: 25, followShirt: false, removeColor: '#ffffff', levelWhite, levelBlack })
    let t0 = cpuMs()
    const plan = JSON.parse(decoder.decode(withText(settings, (q, n) => call('_kp_halftone_plan_build', sid, q, n, 30))))
    const planMs = cpuMs() - t0
    t0 = cpuMs()
    call('_kp_halftone_plan_paint', plan.pid, preview, 1200, 900, 1200 / 25, 0, 0, 0, 0, 0, 0, 0, 0)
    const paintMs = cpuMs() - t0
    call('_kp_halftone_plan_release', plan.pid)
    console.log(`  ${label.padEnd(14)} plano ${planMs.toFixed(1).padStart(7)} ms  prévia 1200 × 900 ${paintMs.toFixed(1).padStart(6)} ms` +
      `  ${plan.dotCount} pontos${label === 'só níveis' ? ` (meta do plano ≤ 80 ms: ${planMs <= 80 ? 'ok' : 'acima'})` : ''}`)
  }
  m._free(preview)
} finally {
  rmSync(dir, { recursive: true, force: true })
}
