// The test page of the inference client and the automatic run, built from the studio's modules
// with the ONNX runtime's files beside it, as the studio bundle has them.
import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import { ortAssets } from '../../../scripts/ort_assets.mjs'

const here = (p) => fileURLToPath(new URL(p, import.meta.url))

export default defineConfig({
  root: here('.'),
  base: './',
  publicDir: false,
  resolve: { alias: { '@engine-build': here('../../../build/wasm/engine') } },
  plugins: [ortAssets()],
  build: {
    outDir: here('../../../build/ui-ai-harness'),
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
  },
  worker: { format: 'es' },
  logLevel: 'warn',
})
