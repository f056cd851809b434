// Saving through the host: the page hands a blob to the bridge, the host's "Salvar arquivo" dialog
// picks the path, and exactly that file is written; cancelling writes nothing.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readdirSync, readFileSync, writeFileSync } from 'node:fs'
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

// A file made while it is written: the dialog first, then its pieces in order, then the move.
const streamJs = (name, pieces, end) => `
  const opened = await kp.openSaveStream(${JSON.stringify(name)}, { name: 'Imagem PNG', extensions: ['png'] })
  if (opened.kind !== 'open') return opened
  const all = bytes(${pieces.reduce((a, b) => a + b, 0)})
  let offset = 0
  const failures = []
  for (const n of ${JSON.stringify(pieces)}) {
    try { await kp.sendSavePiece(opened.stream, offset, all.subarray(offset, offset + n)) } catch (e) { failures.push(e.message) }
    offset += n
  }
  ${end}`

test('a save stream writes its pieces to the chosen file, only once finished', async () => {
  const dir = tempDir('kp-save-')
  const target = join(dir, 'rolo.png')
  await host.request('answer', { kind: 'save', path: target })
  const pieces = [4 * MiB, 5 * MiB + 3, 4 * MiB, 17]
  const result = await host.eval(streamJs('rolo.png', pieces, `
    const before = (await kp.finishSaveStream(opened.stream, offset - 1)).kind // a size that does not match
    return { failures, before }`))
  assert.deepEqual(result, { failures: [], before: 'error' })
  assert.deepEqual(readdirSync(dir), []) // the incomplete file is gone, nothing under the chosen name

  await host.request('answer', { kind: 'save', path: target })
  const saved = await host.eval(streamJs('rolo.png', pieces, `return { failures, result: await kp.finishSaveStream(opened.stream, offset) }`))
  assert.deepEqual(saved, { failures: [], result: { kind: 'saved', path: target } })
  assert.deepEqual(readdirSync(dir), ['rolo.png'])
  const total = pieces.reduce((a, b) => a + b, 0)
  assert.ok(readFileSync(target).equals(expected(total)))
})

test('an aborted or broken save stream leaves nothing under the chosen name', async () => {
  // A fresh folder and name per dialog (the chooser changes folder asynchronously: a name that
  // exists in the folder it starts in would ask to replace it), each with a neighbour.
  const folder = (name) => {
    const dir = tempDir('kp-save-')
    writeFileSync(join(dir, 'outro.png'), 'outro arquivo')
    return { target: join(dir, name), left: () => [readdirSync(dir), readFileSync(join(dir, 'outro.png'), 'utf8')] }
  }
  // Aborted halfway.
  const first = folder('rolo-abortado.png')
  await host.request('answer', { kind: 'save', path: first.target })
  const aborted = await host.eval(streamJs('rolo-abortado.png', [MiB, MiB], `
    await kp.abortSaveStream(opened.stream)
    return { failures, after: (await kp.finishSaveStream(opened.stream, offset)).kind }`))
  assert.deepEqual(aborted, { failures: [], after: 'error' })
  assert.deepEqual(first.left(), [['outro.png'], 'outro arquivo'])
  // A piece out of order ends the stream: the host deletes what it wrote and says why.
  const second = folder('rolo-quebrado.png')
  await host.request('answer', { kind: 'save', path: second.target })
  const broken = await host.eval(`
    const opened = await kp.openSaveStream('rolo-quebrado.png')
    const failures = []
    for (const offset of [0, 5, 10]) {
      try { await kp.sendSavePiece(opened.stream, offset, bytes(10)) } catch (e) { failures.push(e.message) }
    }
    return failures`)
  assert.deepEqual(broken, ['parte fora de ordem', 'a gravação deste arquivo não está aberta'])
  assert.deepEqual(second.left(), [['outro.png'], 'outro arquivo'])
  // Cancelling the dialog opens nothing.
  await host.request('answer', { kind: 'save', path: '' })
  assert.deepEqual(await host.eval(`return await kp.openSaveStream('rolo-cancelado.png')`), { kind: 'cancelled' })
})
