// The ONNX runtime the inference worker loads from "ort/" beside the interface: the build with the
// graphics back end and its WebAssembly module, copied from the npm package into every bundle that
// runs the worker (the studio, which the host embeds, and the browser test pages).
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'

export const ORT_FILES = ['ort.webgpu.min.mjs', 'ort-wasm-simd-threaded.asyncify.mjs', 'ort-wasm-simd-threaded.asyncify.wasm']

export const ORT_DIST = fileURLToPath(new URL('../node_modules/onnxruntime-web/dist/', import.meta.url))

/** A Vite plugin emitting the runtime's files under ort/. */
export function ortAssets() {
  return {
    name: 'kolmipro-ort-assets',
    apply: 'build',
    generateBundle() {
      for (const f of ORT_FILES) this.emitFile({ type: 'asset', fileName: `ort/${f}`, source: readFileSync(join(ORT_DIST, f)) })
    },
  }
}
