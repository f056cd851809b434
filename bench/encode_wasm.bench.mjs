// Our PNG encoder in engine.wasm under Node against the same encoder built natively, on the
// same images in the same run (goal: wasm no slower than 2.5x native). Times are processor
// time of each process (the machine is shared), best of three.
//   node bench/encode_wasm.bench.mjs [wasm build dir] [native encode_bench]
// (defaults: build/wasm and build/native/bench/encode_bench).
// The native bench writes the raw images and its own timings; this side encodes them in the
// module, checks the bytes have the same size, and prints the ratio.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { engineError, loadEngine } from './wasm_engine.mjs'

const [wasmDir = 'build/wasm', nativeBench = 'build/native/bench/encode_bench'] = process.argv.slice(2)
const engine = await loadEngine(wasmDir)

const dir = mkdtempSync(join(tmpdir(), 'kp-encode-bench-'))
try {
  const native = JSON.parse(execFileSync(nativeBench, ['--dump', dir], { encoding: 'utf8' }))
  console.log(['imagem'.padEnd(24), 'nativo ms'.padStart(10), 'wasm ms'.padStart(10), 'wasm MP/s'.padStart(10),
    'bytes'.padStart(10), 'wasm/nativo'.padStart(12)].join(' '))
  for (const im of native) {
    const px = readFileSync(join(dir, `${im.name}.rgba`))
    const p = engine._malloc(px.length) >>> 0
    engine.HEAPU8.set(px, p)
    let best = Infinity
    let bytes = 0
    for (let run = 0; run < 3; ++run) {
      const t0 = process.cpuUsage()
      if (engine._kp_png_encode(p, im.w, im.h, 0, 300) !== 0) throw new Error(engineError(engine))
      const used = process.cpuUsage(t0)
      best = Math.min(best, (used.user + used.system) / 1e3)
      bytes = engine._kp_result_size() >>> 0
      engine._kp_result_release()
    }
    engine._free(p)
    if (bytes !== im.bytes) throw new Error(`${im.name}: wasm ${bytes} bytes, nativo ${im.bytes}`)
    console.log([im.name.padEnd(24), im.ms.toFixed(1).padStart(10), best.toFixed(1).padStart(10),
      (im.w * im.h / 1e3 / best).toFixed(1).padStart(10), String(bytes).padStart(10),
      (best / im.ms).toFixed(2).padStart(12)].join(' '))
  }
} finally {
  rmSync(dir, { recursive: true, force: true })
}
