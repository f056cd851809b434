// Makes the mockup's two standard garment images (ui/public/mockups/*.png, not in git) with the
// engine's simulated shirt: computer graphics, framed with the calibration the manifest states.
// Run by the Makefile before the interface is bundled; an image newer than engine.wasm is kept.
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = join(dirname(fileURLToPath(import.meta.url)), '..')
const wasm = join(root, 'build/wasm/engine/engine.wasm')
const outDir = join(root, 'ui/public/mockups')
const garments = [
  { file: 'camiseta-preta-cg.png', rgb: 0x151517 },
  { file: 'camiseta-branca-cg.png', rgb: 0xf3f3f1 },
]

const stale = garments.filter(({ file }) => {
  const p = join(outDir, file)
  return !existsSync(p) || statSync(p).mtimeMs < statSync(wasm).mtimeMs
})
if (stale.length) {
  const create = (await import(join(root, 'build/wasm/engine/engine.mjs'))).default
  const m = await create({ wasmBinary: readFileSync(wasm) })
  mkdirSync(outDir, { recursive: true })
  for (const { file, rgb } of stale) {
    if (m._kp_mockup_render_png(rgb, 1600, 1) !== 0) throw new Error(`make-mockups: ${file} não foi gerada`)
    const ptr = m._kp_result_ptr() >>> 0
    writeFileSync(join(outDir, file), m.HEAPU8.slice(ptr, ptr + (m._kp_result_size() >>> 0)))
    m._kp_result_release()
    console.log(`make-mockups: ${file}`)
  }
}
