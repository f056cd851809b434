// Calls into engine.wasm with its one convention: every export returns a status (0 = success), the
// Portuguese message of a failure is read with kp_error_message, and variable-size results wait in
// one result buffer until the next call. Pointers above 2 GiB arrive negative: always `>>> 0`.
import type { EngineModule } from './module'

export class EngineError extends Error {}

const decoder = new TextDecoder()
const encoder = new TextEncoder()

export function cString(m: EngineModule, ptr: number): string {
  const heap = m.HEAPU8
  let end = ptr >>> 0
  while (heap[end] !== 0) end++
  return decoder.decode(heap.subarray(ptr >>> 0, end))
}

/** Runs an export and throws its Portuguese message on failure. */
export function callEngine(m: EngineModule, name: `_kp_${string}`, ...args: number[]): void {
  const fn = m[name]
  if (typeof fn !== 'function') throw new Error(`callEngine: a exportação ${name} não existe`)
  if (fn(...args) !== 0) throw new EngineError(cString(m, m._kp_error_message()))
}

/** Reads the result buffer in place (copy what you keep: memory may move on the next allocation),
 *  then releases it. */
export function readResult<T>(m: EngineModule, read: (bytes: Uint8Array) => T): T {
  const ptr = m._kp_result_ptr() >>> 0
  try {
    return read(m.HEAPU8.subarray(ptr, ptr + (m._kp_result_size() >>> 0)))
  } finally {
    m._kp_result_release()
  }
}

export function takeResultBytes(m: EngineModule): Uint8Array {
  return readResult(m, (bytes) => bytes.slice())
}

export function takeResultText(m: EngineModule): string {
  return readResult(m, (bytes) => decoder.decode(bytes))
}

/** Copies bytes into module memory for the duration of `body`. */
export function withBytes<T>(m: EngineModule, bytes: Uint8Array, body: (ptr: number, length: number) => T): T {
  const ptr = m._malloc(Math.max(1, bytes.byteLength)) >>> 0
  if (ptr === 0) throw new EngineError('Memória insuficiente para esta imagem. Feche outras abas ou reduza a imagem.')
  try {
    m.HEAPU8.set(bytes, ptr)
    return body(ptr, bytes.byteLength)
  } finally {
    m._free(ptr)
  }
}

export function withText<T>(m: EngineModule, text: string, body: (ptr: number, length: number) => T): T {
  return withBytes(m, encoder.encode(text), body)
}
