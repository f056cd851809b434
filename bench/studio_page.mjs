// The built studio in Chromium for the browser benchmarks: a page on the test server with
// `window.benchWorker(kind)`, which starts the studio's worker of that kind ("image", "halftone")
// and returns `{ ask(message, transfer), terminate() }` speaking its {type, id} convention.
import { readdirSync } from 'node:fs'
import { join } from 'node:path'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { ROOT, startServer } from '../tests/e2e/support/server.mjs'

export async function openStudioPage() {
  const { server, url } = await startServer()
  const b = await launchBrowser()
  await b.page.goto(url)
  const workers = Object.fromEntries(
    readdirSync(join(ROOT, 'assets'))
      .filter((f) => /^\w+\.worker-.*\.js$/.test(f))
      .map((f) => [f.slice(0, f.indexOf('.worker-')), `${url}assets/${f}`]),
  )
  await b.page.evaluate((urls) => {
    window.benchWorker = (kind) => {
      const w = new Worker(urls[kind], { type: 'module' })
      let id = 0
      const ask = (msg, transfer = []) =>
        new Promise((ok, fail) => {
          const my = ++id
          w.onmessage = (e) => (e.data.id === my ? (e.data.type === 'error' ? fail(new Error(e.data.message)) : ok(e.data)) : null)
          w.postMessage({ ...msg, id: my }, transfer)
        })
      return { ask, terminate: () => w.terminate() }
    }
  }, workers)
  return {
    page: b.page,
    async close() {
      await b.close()
      server.close()
    },
  }
}
