// Loads engine.wasm once per thread (page or worker). Vite bundles the Emscripten glue and emits the
// .wasm as an asset beside it; tests in Node pass the bytes themselves.
import createEngineModule from '@engine-build/engine.mjs'
import wasmUrl from '@engine-build/engine.wasm?url'

export interface EngineModule {
  HEAPU8: Uint8Array
  HEAP32: Int32Array
  HEAPF64: Float64Array
  _malloc(bytes: number): number
  _free(ptr: number): void
  _kp_error_message(): number
  _kp_result_ptr(): number
  _kp_result_size(): number
  _kp_result_release(): void
  [exportName: `_kp_${string}`]: (...args: number[]) => number | void
}

let loading: Promise<EngineModule> | null = null

export function loadEngine(options: { wasmBinary?: ArrayBuffer | Uint8Array } = {}): Promise<EngineModule> {
  loading ??= (createEngineModule(
    options.wasmBinary ? { wasmBinary: options.wasmBinary } : { locateFile: () => wasmUrl },
  ) as Promise<EngineModule>).catch((e: unknown) => {
    loading = null // a later call may try again
    throw e
  })
  return loading
}
