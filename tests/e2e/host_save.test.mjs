// Saving through the host: the page hands a blob to the bridge, the host's "Salvar arquivo" dialog
// picks the path, and exactly that file is written; cancelling writes nothing.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readdirSync, readFileSync } from 'node:fs'
import { createHash } from 'node:crypto'
import { join } from 'node:path'
import { startHost, makePack, basicPage, tempDir } from './host_harness.mjs'

let host
const MiB = 1 << 20

before(async () => {
  // Deterministic bytes: byte i of a save of n bytes is (i * 31 + 7) & 255.
  const app = `
    window.bytes = (n) => { const b = new Uint8Array(n); for (let i = 0; i < n; i++) b[i] = (i * 31 + 7) & 255; return b }`
  host = await startHost({ pack: makePack(basicPage(app)) })
})

after(async () => { await host?.stop() })

function expected(n) {
  const b = Buffer.alloc(n)
  for (let i = 0; i < n; i++) b[i] = (i * 31 + 7) & 255
  return b
}

test('a save writes the chosen file and nothing else', async () => {
  const dir = tempDir('kp-save-')
  const target = join(dir, 'escolhido.png')
  await host.request('answer', { kind: 'save', path: target })
  const result = await host.eval(`return await kp.saveFile(new Blob([bytes(${20 * MiB})], { type: 'image/png' }),
    'arte/../final\\n.png', { name: 'Imagem PNG', extensions: ['png'] })`)
  assert.deepEqual(result, { kind: 'saved', path: target })
  const dialog = host.events.findLast((m) => m.event === 'dialog' && m.kind === 'save')
  assert.deepEqual([dialog.title, dialog.name, dialog.filter], ['Salvar arquivo', 'arte_.._final.png', 'Imagem PNG'])
  assert.deepEqual(readdirSync(dir), ['escolhido.png'])
  assert.equal(createHash('sha256').update(readFileSync(target)).digest('hex'),
    createHash('sha256').update(expected(20 * MiB)).digest('hex'))
})

test('cancelling the dialog writes nothing', async () => {
  const dir = tempDir('kp-save-')
  await host.request('answer', { kind: 'save', path: '' })
  const result = await host.eval(`return await kp.saveFile(new Blob([bytes(1000)]), 'x.zip', { name: 'Pacote ZIP', extensions: ['zip'] })`)
  assert.deepEqual(result, { kind: 'cancelled' })
  assert.deepEqual(readdirSync(dir), [])
})

test('a save without a filter still goes through the dialog', async () => {
  const dir = tempDir('kp-save-')
  const target = join(dir, 'LEIA-ME.txt')
  await host.request('answer', { kind: 'save', path: target })
  const result = await host.eval(`return await kp.saveFile(new Blob(['olá']), 'LEIA-ME.txt')`)
  assert.deepEqual(result, { kind: 'saved', path: target })
  assert.equal(host.events.findLast((m) => m.event === 'dialog').filter, null)
  assert.equal(readFileSync(target, 'utf8'), 'olá')
})
