// Test pages built from the studio's own modules: the whole studio with a handle on its store (to
// drive model-level edits that no panel offers yet), the zoom viewer on its own, and the halftone
// preview's worker client and page host, and the cut-out's engine calls and enhancement worker.
import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'

const here = (p) => fileURLToPath(new URL(p, import.meta.url))

export default defineConfig({
  root: here('.'),
  base: './',
  publicDir: false,
  resolve: { alias: { '@engine-build': here('../../../build/wasm/engine') } },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: here('../../../build/ui-harness'),
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    rollupOptions: { input: { index: here('index.html'), viewer: here('viewer.html'), halftone: here('halftone.html'), cutout: here('cutout.html') } },
  },
  worker: { format: 'es' },
  logLevel: 'warn',
})
