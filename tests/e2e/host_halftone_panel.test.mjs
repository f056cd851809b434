// The Halftone panel in the host window: on the sample, a preset and a ruling moved in the panel
// redraw the dots, apply, and the print PNG leaves through the native save dialog with its size and DPI.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { startHost, tempDir } from './host_harness.mjs'

let host

before(async () => {
  host = await startHost({ ready: "document.querySelector('.studio') !== null" })
})

after(async () => { await host?.stop() })

const drawnVersion = "(performance.getEntriesByName('kp-halftone-pontos').at(-1)?.detail.version ?? 0)"
const idle = "!document.querySelector('.status-bar')?.textContent.includes('Atualizando os pontos…')"
const click = (selector, text) =>
  host.eval(`[...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.includes(${JSON.stringify(text)})).click()`)

test('a preset and a slider in the panel, apply, and the print PNG saved at its size and DPI', async () => {
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('Exemplo: emblema dourado')", 'the sample')
  await click('.rail-tool', 'Halftone')
  await host.waitFor("document.querySelector('.ht-panel select') !== null", 'the halftone panel')

  await host.eval("const s = document.querySelector('.ht-panel select'); s.value = 'mono'; s.dispatchEvent(new Event('change', { bubbles: true }))")
  await host.waitFor("document.querySelector('.ht-panel').textContent.includes('Uma cor só (branca por padrão)')", 'the preset description')
  await host.waitFor(`${drawnVersion} > 0 && ${idle}`, 'the mono dots on screen')
  const before = await host.eval(`return ${drawnVersion}`)

  await click('.ht-tabs button', 'Pontos e tamanho')
  await host.eval("const r = document.querySelector('input[aria-label=\"Linhatura (LPI)\"]'); r.value = '18'; r.dispatchEvent(new Event('input', { bubbles: true }))")
  await host.waitFor("document.querySelector('.ht-panel').textContent.includes('18 LPI')", 'the ruling shown')
  await host.waitFor(`${drawnVersion} > ${before} && ${idle}`, 'the dots redrawn at 18 LPI')

  await click('.action-bar button', 'Aplicar halftone')
  await host.waitFor("document.querySelector('.action-status')?.textContent === 'Halftone aplicado ao trabalho.'", 'the apply notice')
  await host.waitFor("document.querySelector('.ht-applied') !== null", 'the applied strip')

  const dir = tempDir('kp-export-')
  const target = join(dir, 'halftone.png')
  await host.request('answer', { kind: 'save', path: target })
  await host.eval("document.querySelector('.export-button').click()")
  await host.waitFor("document.querySelector('.export-panel .export-run')?.textContent === 'Baixar PNG' && !document.querySelector('.export-panel .export-run').disabled", 'the export panel')
  await host.eval("document.querySelector('.export-panel .export-run').click()")
  await host.waitFor("document.querySelector('.action-status')?.textContent.startsWith('PNG transparente salvo: 2953 × 2953 px a 300 DPI')", 'the export notice')

  const dialog = host.events.findLast((m) => m.event === 'dialog' && m.kind === 'save')
  assert.equal(dialog.name, 'halftone-25x25cm-300dpi.png')
  const png = readFileSync(target)
  // 25 cm at 300 DPI; pHYs right after IHDR, 11811 pixels per metre.
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20), png.toString('latin1', 37, 41), png.readUInt32BE(41)], [2953, 2953, 'pHYs', 11811])
})
