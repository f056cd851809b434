import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'

// The interface is served from inside the host executable (or a local test server): every path is
// relative to the page, the engine module is copied from the wasm build by the Makefile into
// ui/public/engine/, and nothing is fetched from the network.
export default defineConfig({
  root: 'ui',
  base: './',
  publicDir: 'public',
  resolve: {
    alias: { '@engine-build': fileURLToPath(new URL('./build/wasm/engine', import.meta.url)) },
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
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
