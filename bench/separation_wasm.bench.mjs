// The 30 × 40 cm separation job at 600 DPI (6 simulated-process channels, screened, 7795 × 10157 px
// films, ZIP) in engine.wasm under Node against the same job built natively, in the same run
// (goal: wasm no slower than 2.5x native). Times are processor time of each process (the machine is
// shared); the ZIP must have the same size on both sides.
//   node bench/separation_wasm.bench.mjs [wasm build dir] [native separation_bench]
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { engineError, loadEngine } from './wasm_engine.mjs'

const [wasmDir = 'build/wasm', nativeBench = 'build/native/bench/separation_bench'] = process.argv.slice(2)
const engine = await loadEngine(wasmDir)

const dir = mkdtempSync(join(tmpdir(), 'kp-separation-bench-'))
try {
  const native = JSON.parse(execFileSync(nativeBench, ['--dump', dir], { encoding: 'utf8' }))
  const px = readFileSync(join(dir, 'photo.rgba'))
  const job = new TextEncoder().encode(JSON.stringify(native.job))
  const p = engine._malloc(px.length) >>> 0
  engine.HEAPU8.set(px, p)
  const j = engine._malloc(job.length) >>> 0
  engine.HEAPU8.set(job, j)
  const t0 = process.cpuUsage()
  if (engine._kp_separation_films(p, native.w, native.h, j, job.length) !== 0) throw new Error(engineError(engine))
  const used = process.cpuUsage(t0)
  const seconds = (used.user + used.system) / 1e6
  const size = engine._kp_result_size() >>> 0
  const ptr = engine._kp_result_ptr() >>> 0
  const summaryLength = new DataView(engine.HEAPU8.buffer, ptr, 4).getUint32(0, true)
  const zipBytes = size - 4 - summaryLength
  engine._kp_result_release()
  engine._free(p)
  engine._free(j)
  if (zipBytes !== native.zipBytes) throw new Error(`ZIP: wasm ${zipBytes} bytes, nativo ${native.zipBytes}`)
  const memoryMiB = engine.HEAPU8.buffer.byteLength / 1048576
  console.log(`${native.channels} canais, fotolitos 7795 × 10157 px: nativo ${native.seconds.toFixed(1)} s, wasm ${seconds.toFixed(1)} s, ` +
    `wasm/nativo ${(seconds / native.seconds).toFixed(2)}; ZIP ${(zipBytes / 1048576).toFixed(1)} MiB (iguais); ` +
    `memória do módulo ${memoryMiB.toFixed(0)} MiB (inclui a foto e o ZIP inteiro no buffer de resultado)`)
} finally {
  rmSync(dir, { recursive: true, force: true })
}
