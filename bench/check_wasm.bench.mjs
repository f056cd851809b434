// KolmiCheck in engine.wasm under Node against the same code built natively, on the same
// 2048 × 2048 artwork in the same run. Goals: wasm ≤ 2.5 × native, and the whole check (copy in,
// analysis, report JSON) under 300 ms in a fresh module, as each analysis gets a fresh worker.
//   node bench/check_wasm.bench.mjs [wasm build dir] [native check_bench]
// (defaults: build/wasm and build/native/bench/check_bench). The reports must be identical.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { pathToFileURL } from 'node:url'
import { engineError } from './wasm_engine.mjs'

const [wasmDir = 'build/wasm', nativeBench = 'build/native/bench/check_bench'] = process.argv.slice(2)
const engineDir = resolve(wasmDir, 'engine')
const { default: createEngine } = await import(pathToFileURL(join(engineDir, 'engine.mjs')).href)
const wasmBinary = readFileSync(join(engineDir, 'engine.wasm'))
const params = new TextEncoder().encode(JSON.stringify({ nativeW: 4096, nativeH: 4096, widthCm: 30, minDetailMm: 0.3 }))

// One analysis as the worker runs it: copy pixels and settings in, check, read the JSON out.
function check(m, px, w, h) {
  const t0 = performance.now()
  const c0 = process.cpuUsage()
  const p = m._malloc(px.length) >>> 0
  const q = m._malloc(params.length) >>> 0
  m.HEAPU8.set(px, p)
  m.HEAPU8.set(params, q)
  const status = m._kp_check_run(p, w, h, q, params.length)
  m._free(p)
  m._free(q)
  if (status !== 0) throw new Error(engineError(m))
  const r = m._kp_result_ptr() >>> 0
  const json = new TextDecoder().decode(m.HEAPU8.subarray(r, r + (m._kp_result_size() >>> 0)))
  m._kp_result_release()
  const c = process.cpuUsage(c0)
  return { ms: performance.now() - t0, cpuMs: (c.user + c.system) / 1000, json }
}

const dir = mkdtempSync(join(tmpdir(), 'kp-check-bench-'))
try {
  const native = JSON.parse(execFileSync(nativeBench, ['--dump', dir], { encoding: 'utf8' }))
  const px = readFileSync(join(dir, 'artwork.rgba'))
  const expected = readFileSync(join(dir, 'report.json'), 'utf8')

  const t0 = performance.now()
  const fresh = await createEngine({ wasmBinary })
  const startMs = performance.now() - t0
  const first = check(fresh, px, native.w, native.h)
  if (first.json !== expected) throw new Error('o relatório do wasm difere do nativo')
  const warm = []
  for (let run = 0; run < 5; ++run) warm.push(check(fresh, px, native.w, native.h))
  const median = (key) => warm.map((r) => r[key]).sort((a, b) => a - b)[2]
  const ms = (v) => `${v.toFixed(1).padStart(7)} ms`

  // CPU time (user + system, all threads of the process) is what a busy machine distorts least.
  console.log(`KolmiCheck ${native.w} × ${native.h} (relatórios idênticos)          tempo real      CPU`)
  console.log(`  nativo, mediana                        ${ms(native.ms)} ${ms(native.cpuMs)}`)
  console.log(`  wasm, mediana (módulo já usado)        ${ms(median('ms'))} ${ms(median('cpuMs'))}`)
  console.log(`  wasm, módulo novo: primeira análise    ${ms(first.ms)} ${ms(first.cpuMs)}   (início do módulo ${startMs.toFixed(1)} ms)`)
  console.log(`  wasm/nativo (CPU, mediana): ${(median('cpuMs') / native.cpuMs).toFixed(2)} (meta ≤ 2,5); meta da análise no wasm < 300 ms`)
} finally {
  rmSync(dir, { recursive: true, force: true })
}
