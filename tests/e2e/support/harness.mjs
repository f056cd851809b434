// Builds the test pages (tests/e2e/harness) once, when a source changed since the last build, and
// serves them like the studio.
import { execFileSync } from 'node:child_process'
import { existsSync, readdirSync, statSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { startServer } from './server.mjs'

const repo = fileURLToPath(new URL('../../../', import.meta.url))
export const HARNESS_ROOT = join(repo, 'build/ui-harness/')

function newest(dir) {
  let t = 0
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name)
    t = Math.max(t, e.isDirectory() ? newest(p) : statSync(p).mtimeMs)
  }
  return t
}

/** Builds the pages of `folder` (tests/e2e/<folder>/vite.config.mjs) into `out` when a source changed. */
export function buildPages(folder = 'harness', out = HARNESS_ROOT) {
  const sources = Math.max(newest(join(repo, 'ui')), newest(join(repo, 'tests/e2e', folder)))
  const mark = join(out, '.stamp')
  if (existsSync(mark) && statSync(mark).mtimeMs >= sources) return
  execFileSync('npx', ['vite', 'build', '--config', `tests/e2e/${folder}/vite.config.mjs`], { cwd: repo, stdio: 'inherit' })
  writeFileSync(mark, '')
}

export const buildHarness = () => buildPages()

export function startHarness() {
  buildHarness()
  return startServer(HARNESS_ROOT)
}
