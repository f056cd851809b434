// `make bench`: every native benchmark (build/native/bench/*_bench), then every Node benchmark
// (bench/*.bench.mjs: wasm runs and browser runs). Each prints its own table of ratios against the
// peer it names; nothing here asserts a time.
import { spawnSync } from 'node:child_process'
import { existsSync, readdirSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = fileURLToPath(new URL('..', import.meta.url))
const nativeDir = join(root, 'build/native/bench')
const only = process.argv[2] // optional name filter

const runs = []
if (existsSync(nativeDir)) {
  for (const f of readdirSync(nativeDir).sort()) {
    const p = join(nativeDir, f)
    if (f.endsWith('_bench') && statSync(p).isFile()) runs.push([f, p, []])
  }
}
for (const f of readdirSync(join(root, 'bench')).sort()) {
  if (f.endsWith('.bench.mjs')) runs.push([f, process.execPath, [join(root, 'bench', f)]])
}
let failed = 0
for (const [name, cmd, args] of runs) {
  if (only && !name.includes(only)) continue
  console.log(`\n=== ${name} ===`)
  const r = spawnSync(cmd, args, { stdio: 'inherit', cwd: root })
  if (r.status !== 0) failed++
}
process.exit(failed ? 1 : 0)
