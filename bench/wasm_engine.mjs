// The engine module under Node for the wasm benchmarks: loaded from a wasm build folder, and the
// text of its last error.
import { readFileSync } from 'node:fs'
import { join, resolve } from 'node:path'
import { pathToFileURL } from 'node:url'

export async function loadEngine(wasmDir = 'build/wasm') {
  const engineDir = resolve(wasmDir, 'engine')
  const { default: createEngine } = await import(pathToFileURL(join(engineDir, 'engine.mjs')).href)
  return createEngine({ wasmBinary: readFileSync(join(engineDir, 'engine.wasm')) })
}

export function engineError(m) {
  const p = m._kp_error_message() >>> 0
  let end = p
  while (m.HEAPU8[end] !== 0) ++end
  return new TextDecoder().decode(m.HEAPU8.subarray(p, end))
}
