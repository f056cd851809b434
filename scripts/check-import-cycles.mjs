#!/usr/bin/env node
// Fails when the interface's modules import each other in a cycle. Every static import and
// re-export counts, type-only ones included (a cycle through types still ties the files together);
// dynamic `import()` does not (it loads later, on demand). Usage: check-import-cycles.mjs [folder]
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { dirname, join, relative, resolve } from 'node:path'

const root = resolve(process.argv[2] ?? 'ui')
const SOURCE = /\.(ts|tsx)$/
const IMPORT = /^\s*(?:import|export)\b[^'"]*?\bfrom\s*['"](\.[^'"]+)['"]|^\s*import\s*['"](\.[^'"]+)['"]/gm

function sources(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name)
    if (statSync(path).isDirectory()) return sources(path)
    return SOURCE.test(name) ? [path] : []
  })
}

/** The file a relative specifier names, or null for assets (styles, URLs) and missing files. */
function resolveImport(from, spec) {
  const base = resolve(dirname(from), spec.replace(/\?.*$/, ''))
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts')]) {
    if (SOURCE.test(candidate) && existsSync(candidate)) return candidate
  }
  return null
}

const files = sources(root)
const edges = new Map(
  files.map((f) => {
    const text = readFileSync(f, 'utf8')
    const targets = [...text.matchAll(IMPORT)].map((m) => resolveImport(f, m[1] ?? m[2])).filter(Boolean)
    return [f, [...new Set(targets)]]
  }),
)

// Tarjan's strongly connected components: every component of more than one file (or a file that
// imports itself) is a cycle.
let counter = 0
const index = new Map()
const low = new Map()
const stack = []
const onStack = new Set()
const cycles = []
function visit(v) {
  index.set(v, counter)
  low.set(v, counter++)
  stack.push(v)
  onStack.add(v)
  for (const w of edges.get(v) ?? []) {
    if (!index.has(w)) {
      visit(w)
      low.set(v, Math.min(low.get(v), low.get(w)))
    } else if (onStack.has(w)) {
      low.set(v, Math.min(low.get(v), index.get(w)))
    }
  }
  if (low.get(v) !== index.get(v)) return
  const component = []
  let w
  do {
    w = stack.pop()
    onStack.delete(w)
    component.push(w)
  } while (w !== v)
  if (component.length > 1 || (edges.get(v) ?? []).includes(v)) cycles.push(component)
}
for (const f of files) if (!index.has(f)) visit(f)

if (cycles.length) {
  console.error(`Ciclos de importação em ${relative(process.cwd(), root)}:`)
  for (const c of cycles) console.error(`  ${c.map((f) => relative(process.cwd(), f)).sort().join(' ↔ ')}`)
  process.exit(1)
}
console.log(`Sem ciclos de importação: ${files.length} arquivos em ${relative(process.cwd(), root)}.`)
