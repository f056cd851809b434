// The image worker's kernels in engine.wasm under Node against the same engine built natively, on
// the same pixels in the same run (goal: wasm at most 2.5x native): reduction of a 6000 x 4000 photo
// to the 2048 px working image with its pyramid, and the analysis of two 2048 px rasters. Times are
// processor time (best of a few runs) on both sides, so other work on the machine does not skew them.
//   node bench/imaging_wasm.bench.mjs [wasm build dir] [native imaging_bench]
// Defaults: build/wasm and build/native/bench/imaging_bench. The native run also prints fingerprints
// of its outputs; the wasm outputs must match them byte for byte.
import { execFileSync } from 'node:child_process'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { engineError, loadEngine } from './wasm_engine.mjs'

const root = fileURLToPath(new URL('..', import.meta.url))
const wasmDir = resolve(process.argv[2] ?? join(root, 'build/wasm'))
const nativeBench = resolve(process.argv[3] ?? join(root, 'build/native/bench/imaging_bench'))
const engine = await loadEngine(wasmDir)

// The same pixels as bench/imaging_bench.cpp.
function photo(w, h) {
  const px = new Uint8Array(w * h * 4)
  let state = 0x12345678
  let i = 0
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x, i += 4) {
      state = (Math.imul(state, 1664525) + 1013904223) >>> 0
      const n = state >>> 24
      px[i] = (Math.floor((x * 255) / w) + (n & 31)) & 255
      px[i + 1] = (Math.floor((y * 255) / h) + (n >>> 3)) & 255
      px[i + 2] = ((x + y) >> 4) & 255
      px[i + 3] = 255
    }
  }
  return px
}

function checkerLogo(w, h) {
  const px = new Uint8Array(w * h * 4)
  const third = Math.floor(h / 3), quarter = Math.floor(h / 4)
  let i = 0
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x, i += 4) {
      const dx = x - Math.floor(w / 3), dy = y - Math.floor(h / 2), ex = x - Math.floor((2 * w) / 3)
      const g = ((Math.floor(x / 16) + Math.floor(y / 16)) & 1) ? 204 : 255
      const red = dx * dx + dy * dy <= third * third, navy = ex * ex + dy * dy <= quarter * quarter
      px.set(red ? [200, 30, 30, 255] : navy ? [20, 30, 110, 255] : [g, g, g, 255], i)
    }
  }
  return px
}

function fingerprint(bytes) {
  let h = 0xcbf29ce484222325n
  for (const b of bytes) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n)
  return h.toString(16).padStart(16, '0')
}

// Best of `runs` calls of `call(ptr)` on `px` copied once into module memory; returns [ms, result bytes].
function timed(px, runs, call) {
  const p = engine._malloc(px.length) >>> 0
  engine.HEAPU8.set(px, p)
  let best = Infinity
  let out
  for (let k = 0; k < runs; ++k) {
    const t0 = process.cpuUsage() // processor time, as the native side: the machine is shared
    if (call(p) !== 0) throw new Error(engineError(engine))
    const t = process.cpuUsage(t0)
    best = Math.min(best, (t.user + t.system) / 1000)
    const r = engine._kp_result_ptr() >>> 0
    out = engine.HEAPU8.slice(r, r + (engine._kp_result_size() >>> 0))
    engine._kp_result_release()
  }
  engine._free(p)
  return [best, out]
}

const native = JSON.parse(execFileSync(nativeBench, ['--json'], { encoding: 'utf8' }))
const [reduceMs, reduced] = timed(photo(6000, 4000), 3, (p) => engine._kp_image_reduce(p, 6000, 4000, 2048))
const tableBytes = new DataView(reduced.buffer).getUint32(0, true)
const level0 = JSON.parse(new TextDecoder().decode(reduced.subarray(4, 4 + tableBytes))).levels[0]
const working = reduced.slice(level0.offset, level0.offset + level0.size)
const [photoMs, photoJson] = timed(working, 5, (p) => engine._kp_image_analyze(p, level0.w, level0.h))
const [logoMs, logoJson] = timed(checkerLogo(2048, 1365), 5, (p) => engine._kp_image_analyze(p, 2048, 1365))

const rows = [
  ['reduzir 6000x4000 -> 2048 + niveis', native.reduceMs, reduceMs, fingerprint(reduced) === native.reduced],
  ['analisar foto 2048x1365', native.analyzePhotoMs, photoMs, fingerprint(photoJson) === native.photoAnalysis],
  ['analisar logo quadriculado 2048x1365', native.analyzeLogoMs, logoMs, fingerprint(logoJson) === native.logoAnalysis],
]
console.log(['trabalho'.padEnd(38), 'nativo ms'.padStart(10), 'wasm ms'.padStart(10), 'wasm/nativo'.padStart(12), 'mesmos bytes'.padStart(13)].join(' '))
for (const [name, n, w, same] of rows) {
  console.log([name.padEnd(38), n.toFixed(1).padStart(10), w.toFixed(1).padStart(10), (w / n).toFixed(2).padStart(12), (same ? 'sim' : 'NÃO').padStart(13)].join(' '))
}
if (rows.some((r) => !r[3])) process.exit(1)
