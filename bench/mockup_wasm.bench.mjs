// The simulated shirt in engine.wasm under Node against the same code built natively (`kolmipro
// camiseta`), in the same run: the whole garment image (fabric, drawing, PNG) at 1600 px, whose bytes
// must be identical, and the fabric alone in wasm (what the mockup worker computes once per run).
//   node bench/mockup_wasm.bench.mjs [wasm build dir] [native kolmipro]
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { engineError, loadEngine } from './wasm_engine.mjs'

const [wasmDir = 'build/wasm', kolmipro = 'build/native/cli/kolmipro'] = process.argv.slice(2)
const m = await loadEngine(wasmDir)
const dir = mkdtempSync(join(tmpdir(), 'kp-mockup-bench-'))
const best = (runs) => Math.min(...runs)
const time = (f) => {
  const t0 = performance.now()
  f()
  return performance.now() - t0
}
try {
  const file = join(dir, 'camiseta.png')
  const native = [0, 1, 2].map(() => time(() => execFileSync(kolmipro, ['camiseta', '--padrao', '--largura-px', '1600', '-o', file])))
  const nativeBytes = readFileSync(file)
  let wasmBytes = null
  const wasm = [0, 1, 2].map(() =>
    time(() => {
      if (m._kp_mockup_render_png(0x151517, 1600, 1) !== 0) throw new Error(engineError(m))
      const p = m._kp_result_ptr() >>> 0
      wasmBytes = Buffer.from(m.HEAPU8.slice(p, p + (m._kp_result_size() >>> 0)))
      m._kp_result_release()
    }),
  )
  if (!wasmBytes.equals(nativeBytes)) throw new Error('a camiseta do wasm difere da nativa')
  const fabric = [0, 1, 2].map(() =>
    time(() => {
      if (m._kp_mockup_fabric() !== 0) throw new Error(engineError(m))
      m._kp_result_release()
    }),
  )
  console.table([
    { medida: 'camiseta 1600 px (tecido + desenho + PNG), nativo (processo)', ms: best(native).toFixed(0) },
    { medida: 'a mesma no wasm', ms: best(wasm).toFixed(0), 'wasm ÷ nativo': (best(wasm) / best(native)).toFixed(2) },
    { medida: 'só o tecido (1250 × 1375) no wasm', ms: best(fabric).toFixed(0) },
  ])
  console.log(`PNG idêntico nos dois: ${nativeBytes.length} bytes`)
} finally {
  rmSync(dir, { recursive: true, force: true })
}
