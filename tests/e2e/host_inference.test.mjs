// The inference worker inside the real desktop host: ONNX Runtime loaded from the embedded
// resources, a tiny generated model read from the kpmodels scheme (the models folder), kept in the
// model cache under its https key, run on the processor back end; a model missing from the folder
// says it is not installed.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { createHash } from 'node:crypto'
import { copyFileSync, mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { join, relative } from 'node:path'
import { buildPages } from './support/harness.mjs'
import { makePack, repo, startHost, tempDir } from './host_harness.mjs'

const PAGES = join(repo, 'build/ui-ai-harness')

function filesOf(dir, into = {}) {
  for (const name of readdirSync(dir)) {
    const p = join(dir, name)
    if (statSync(p).isDirectory()) filesOf(p, into)
    else if (!name.startsWith('.')) into[relative(PAGES, p)] = readFileSync(p)
  }
  return into
}

let host
let light
before(async () => {
  buildPages('ai_harness', PAGES)
  const made = tempDir('kp-test-models-')
  execFileSync('/usr/bin/python3', [join(repo, 'scripts/make_test_models.py'), made])
  const models = tempDir('kp-models-')
  copyFileSync(join(made, 'seg-minmax.onnx'), join(models, 'light.onnx'))
  const bytes = readFileSync(join(models, 'light.onnx'))
  light = { file: 'light.onnx', bytes: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex') }
  host = await startHost({ pack: makePack(filesOf(PAGES)), env: { KP_TEST_MODELS_FALLBACK: models }, ready: 'window.ai != null' })
})
after(async () => {
  await host?.stop()
})

test('a model from the models folder runs on the processor back end and is cached', async () => {
  const ready = await host.eval(`ai.newClient({ models: { light: ${JSON.stringify(light)} } }); return await ai.prepare('light')`)
  assert.deepEqual(ready, { backend: 'wasm', threads: 1, isolated: false, fromCache: false })
  const mask = await host.eval(`return await ai.segment('object')`)
  assert.deepEqual([mask.w, mask.h, mask.passes], [1024, 1024, 1])
  assert.ok(mask.centre > 200 && mask.corner < 50, JSON.stringify(mask))
  const again = await host.eval(`ai.newClient({ models: { light: ${JSON.stringify(light)} } }); return await ai.prepare('light')`)
  assert.equal(again.fromCache, true)
  assert.deepEqual(await host.eval('return await ai.cacheEntries()'),
    [{ url: 'https://modelos.kolmipro.invalid/light.onnx', length: String(light.bytes), digest: light.sha256 }])
})

test('a model missing from the folder is reported as not installed', async () => {
  const r = await host.eval(`ai.newClient({ models: { standard: { file: 'standard.onnx', bytes: 10, sha256: '${'d'.repeat(64)}' } } }); return await ai.prepare('standard')`)
  assert.equal(r.code, 'network')
  assert.match(r.error, /^O modelo de IA não está instalado: falta o arquivo standard\.onnx na pasta models/)
})
