import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import { ortAssets } from './scripts/ort_assets.mjs'

// The interface is served from inside the host executable (or a local test server): every path is
// relative to the page, the engine module is copied from the wasm build by the Makefile into
// ui/public/engine/, the ONNX runtime from its npm package into ort/, and nothing is fetched from
// the network.
export default defineConfig({
  root: 'ui',
  base: './',
  publicDir: 'public',
  resolve: {
    alias: { '@engine-build': fileURLToPath(new URL('./build/wasm/engine', import.meta.url)) },
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  plugins: [ortAssets()],
  build: {
    outDir: '../build/ui-dist',
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: false,
    assetsInlineLimit: 0,
  },
  worker: { format: 'es' },
  test: {
    root: '.',
    include: ['ui/**/*.test.ts'],
    environment: 'node',
  },
} as never)
