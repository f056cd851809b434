// A static server for the built interface on 127.0.0.1, answering like the host does: the same
// content types, the content policy on every HTML answer, unknown paths answered with the app page.
import { createServer } from 'node:http'
import { readFile, stat } from 'node:fs/promises'
import { extname, join, normalize } from 'node:path'
import { fileURLToPath } from 'node:url'

export const ROOT = fileURLToPath(new URL('../../../build/ui-dist/', import.meta.url))
export const CSP =
  "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' blob:; worker-src 'self' blob:; style-src 'self' 'unsafe-inline'; " +
  "img-src 'self' blob: data:; font-src 'self' data:; connect-src 'self' blob: data:; object-src 'none'; base-uri 'self'; frame-src 'none'"

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
}

async function resolve(root, path) {
  const clean = normalize(decodeURIComponent(path)).replace(/^(\.\.[/\\])+/, '').replace(/^\/+/, '')
  for (const candidate of [clean, `${clean}.html`, join(clean, 'index.html'), 'index.html']) {
    const full = join(root, candidate)
    if (!full.startsWith(root)) continue
    try {
      if ((await stat(full)).isFile()) return full
    } catch {}
  }
  return join(root, 'index.html')
}

/** Serves `root` (the built studio by default); `intercept`, when given, answers the requests it
 *  takes (it returns true) before any file is looked up. */
export function startServer(root = ROOT, intercept = null) {
  const server = createServer(async (req, res) => {
    if (intercept && (await intercept(req, res))) return
    const file = await resolve(root, new URL(req.url, 'http://x').pathname)
    const type = TYPES[extname(file)] ?? 'application/octet-stream'
    const headers = { 'Content-Type': type, 'Cache-Control': 'no-store' }
    if (type.startsWith('text/html')) headers['Content-Security-Policy'] = CSP
    res.writeHead(200, headers)
    res.end(await readFile(file))
  })
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({ server, url: `http://127.0.0.1:${server.address().port}/` })))
}
