// The wasm engine in Node for reading back what the vector editor wrote: a text export called with
// one or two texts, answering JSON.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'

let engine = null

export async function engineCall(name, ...texts) {
  if (!engine) {
    const create = (await import(new URL('../../../build/wasm/engine/engine.mjs', import.meta.url))).default
    engine = await create({ wasmBinary: readFileSync(new URL('../../../build/wasm/engine/engine.wasm', import.meta.url)) })
  }
  const m = engine
  const args = texts.flatMap((t) => {
    const bytes = new TextEncoder().encode(t)
    const ptr = m._malloc(bytes.length + 1)
    m.HEAPU8.set(bytes, ptr)
    return [ptr, bytes.length]
  })
  assert.equal(m[`_${name}`](...args), 0)
  const out = new TextDecoder().decode(m.HEAPU8.subarray(m._kp_result_ptr(), m._kp_result_ptr() + m._kp_result_size()))
  m._kp_result_release()
  return JSON.parse(out)
}

export const pathOp = (request) => engineCall('kp_vector_path', JSON.stringify(request))
