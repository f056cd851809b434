// The real studio in the host window: the print PNG of the sample leaves through the export panel
// and the native "Salvar arquivo" dialog, and lands on disk at its physical size with its DPI.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, readdirSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { startHost, tempDir } from './host_harness.mjs'

let host

before(async () => {
  // No pack: the host serves the studio embedded in its executable, which opens on the sample.
  host = await startHost({ ready: "document.querySelector('.studio') !== null" })
})

after(async () => { await host?.stop() })

test('the print PNG lands where the save dialog says, with its size and DPI readable', async () => {
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('Exemplo: emblema dourado')", 'the sample')
  const dir = tempDir('kp-export-')
  const target = join(dir, 'emblema.png')
  await host.request('answer', { kind: 'save', path: target })
  await host.eval("document.querySelector('.export-button').click()")
  await host.waitFor("document.querySelector('.export-panel .export-run')?.textContent === 'Baixar PNG'", 'the export panel')
  await host.eval("document.querySelector('.export-panel .export-run').click()")
  await host.waitFor(`document.querySelector('.action-status')?.textContent.startsWith('PNG transparente salvo: 2953 × ')`, 'the export notice')
  // Read at once: the notice gives way to the next one after a few seconds.
  const status = await host.eval("return document.querySelector('.action-status').textContent")

  const dialog = host.events.findLast((m) => m.event === 'dialog' && m.kind === 'save')
  assert.equal(dialog.title, 'Salvar arquivo')
  assert.match(dialog.name, /^arte-25x\d+(_\d{1,2})?cm-300dpi\.png$/)
  assert.equal(dialog.filter, 'Imagem PNG')
  assert.deepEqual(readdirSync(dir), ['emblema.png'])

  // 300 DPI = 11811 pixels per metre; ImageMagick reports it per centimetre.
  const info = execFileSync('identify', ['-format', '%w %h %x %y %U', target], { encoding: 'utf8' }).split(' ')
  assert.equal(info[0], '2953')
  assert.deepEqual([Number(info[2]).toFixed(2), Number(info[3]).toFixed(2), info[4]], ['118.11', '118.11', 'PixelsPerCentimeter'])
  if (existsSync('/usr/bin/pngcheck')) {
    const report = execFileSync('pngcheck', ['-v', target], { encoding: 'utf8' })
    assert.match(report, /chunk pHYs at offset 0x00025, length 9: 11811x11811 pixels\/meter \(300 dpi\)/) // right after IHDR
    assert.match(report, /No errors detected/)
  }
  assert.equal(status, `PNG transparente salvo: 2953 × ${info[1]} px a 300 DPI (${dialog.name.match(/^arte-(.+)cm-/)[1].replace('x', ' × ').replaceAll('_', ',')} cm).`)
})

test('the desktop window writes the asked 600 DPI where a browser canvas would be lowered to its 16 megapixels', async () => {
  const dir = tempDir('kp-export-600-')
  const target = join(dir, 'emblema-600.png')
  await host.request('answer', { kind: 'save', path: target })
  await host.eval("document.querySelector('.export-button').click()")
  await host.waitFor("document.querySelector('.export-panel .export-run')?.textContent === 'Baixar PNG'", 'the export panel')
  await host.eval("[...document.querySelectorAll('.export-panel input[name=export-dpi]')].find((i) => i.parentElement.textContent.trim() === '600 DPI').click()")
  await host.waitFor("document.querySelector('.export-panel .export-line')?.textContent.startsWith('5906 × 5906 px · 600 DPI')", 'the 600 DPI size')
  const mark = host.events.length
  await host.eval("document.querySelector('.export-panel .export-run').click()")
  await host.waitFor("document.querySelector('.action-status')?.textContent.startsWith('PNG transparente salvo: 5906 × 5906 px a 600 DPI')", 'the export notice')
  // 34.9 megapixels at 600 DPI (236.22 pixels per centimetre), read back by ImageMagick.
  const info = execFileSync('identify', ['-format', '%w %h %x %U', target], { encoding: 'utf8' }).split(' ')
  assert.deepEqual([info[0], info[1], Number(info[2]).toFixed(2), info[3]], ['5906', '5906', '236.22', 'PixelsPerCentimeter'])
  // The file went to the host through the save stream, in pieces of a few MB in order as they were
  // made (this emblem compresses to a few MB: one or two pieces).
  const pieces = host.events.slice(mark).filter((e) => e.event === 'scheme' && e.uri.includes('/.save/'))
  const offsets = pieces.map((e) => Number(e.uri.split('/').at(-1)))
  assert.ok(pieces.length >= 1 && pieces.every((e) => e.status === 200))
  assert.equal(offsets[0], 0)
  assert.ok(offsets.slice(1).every((o, i) => o - offsets[i] >= 4 << 20), offsets.join(' '))
  assert.ok(statSync(target).size > offsets.at(-1))
  // The same picture as the 300 DPI file, twice as fine: the emblem's centre is painted, its corner is not.
  const alpha = (x, y) => Number(/,(\d+)\)/.exec(execFileSync('convert', [target, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']).toString().split('\n')[1])[1])
  assert.equal(alpha(2953, 2953), 255)
  assert.equal(alpha(3, 3), 0)
})

test('a streamed export cancelled while it writes leaves no file and says so', async () => {
  const dir = tempDir('kp-export-cancel-')
  const target = join(dir, 'emblema-cancelado.png')
  await host.request('answer', { kind: 'save', path: target })
  await host.eval("document.querySelector('.export-button').click()")
  await host.waitFor("document.querySelector('.export-panel .export-run')?.textContent === 'Baixar PNG'", 'the export panel')
  await host.eval("[...document.querySelectorAll('.export-panel input[name=export-dpi]')].find((i) => i.parentElement.textContent.trim() === '600 DPI').click()")
  await host.eval("document.querySelector('.export-panel .export-run').click()")
  await host.waitFor("document.querySelector('.export-panel .export-cancel') !== null", 'the progress line')
  await host.eval("document.querySelector('.export-panel .export-cancel').click()")
  await host.waitFor("document.querySelector('.export-panel .export-error')?.textContent === 'Exportação cancelada: nenhum arquivo foi gravado.'", 'the cancel message')
  assert.deepEqual(readdirSync(dir), [])
})
