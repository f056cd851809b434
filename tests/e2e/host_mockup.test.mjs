// The mockup in the host window: the studio's sample logo with the selective halftone for black
// shirts, shown on the black garment image and on a red shirt (screenshots of the window), and the
// mockup PNG saved through the native dialog and read back.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { screenshot, startHost, tempDir } from './host_harness.mjs'

let host

before(async () => {
  host = await startHost({ ready: "document.querySelector('.studio') !== null" })
})

after(async () => { await host?.stop() })

const click = (selector, text) =>
  host.eval(`const el = [...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => e.textContent.trim() === ${JSON.stringify(text)} || e.getAttribute('aria-label') === ${JSON.stringify(text)}); if (!el) throw new Error('sem ' + ${JSON.stringify(text)}); el.click()`)
// The window shows what was drawn a few frames later under Xvfb: two frames and a pause before a screenshot.
const settled = async () => {
  await host.eval('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))')
  await new Promise((r) => setTimeout(r, 2000))
}

test('a selective halftone of the sample on the black garment and on a red shirt, exported', async () => {
  const dir = tempDir('kp-mockup-')
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('Exemplo: emblema dourado')", 'the sample')
  await click('.rail-tool', 'Halftone')
  await host.waitFor("[...document.querySelectorAll('.ht-field select')].length > 0", 'the halftone panel')
  await host.eval(`const s = [...document.querySelectorAll('.ht-field')].find((f) => f.textContent.trim().startsWith('Preset')).querySelector('select');
    s.value = 'preta'; s.dispatchEvent(new Event('change', { bubbles: true }))`)
  await host.waitFor("[...document.querySelectorAll('button')].some((b) => b.textContent === 'Aplicar halftone' && !b.disabled)", 'the apply button')
  await click('button', 'Aplicar halftone')
  await host.waitFor("document.querySelector('.action-status')?.textContent.includes('Halftone aplicado ao trabalho.')", 'the halftone applied')

  await click('.rail-tool', 'Mockup')
  await host.waitFor("document.querySelector('.mockup-badge')?.textContent === 'CG · Camiseta preta (frente) · não é foto'", 'the black garment')
  // The emblem's gold ring is drawn on the canvas near the top of the print's box.
  await host.waitFor(`(() => { const a = document.querySelector('.mockup-art')?.getBoundingClientRect(); if (!a) return false;
    const c = document.querySelector('.mockup-canvas'); const r = c.getBoundingClientRect(); const k = c.width / r.width;
    const [R, G, B] = c.getContext('2d').getImageData((a.left + a.width / 2 - r.left) * k, (a.top + a.height * 0.1 - r.top) * k, 1, 1).data;
    return R > 150 && G > 120 && B < 160 })()`, 'the print on the black garment')
  await settled()
  const black = screenshot(host, join(dir, 'janela-preta.png'))

  await click('.mockup-swatch', 'Vermelha')
  // The white garment is computer graphics too: recoloured, its badge still says it is no photo.
  await host.waitFor("document.querySelector('.mockup-badge')?.textContent === 'CG recolorida · #C9202B · não é foto'", 'the red shirt')
  await settled()
  const red = screenshot(host, join(dir, 'janela-vermelha.png'))
  // The window turns red with the shirt: the mean of red over green grows by the shirt's share.
  const redness = (file) => Number(execFileSync('convert', [file, '-format', '%[fx:mean.r-mean.g]', 'info:'], { encoding: 'utf8' }))
  assert.ok(redness(red) - redness(black) > 0.04, `${redness(black)} → ${redness(red)}`)

  const target = join(dir, 'mockup.png')
  await host.request('answer', { kind: 'save', path: target })
  await host.eval("document.querySelector('.export-button').click()")
  await host.waitFor("document.querySelector('.export-panel') !== null", 'the export panel')
  await host.eval("[...document.querySelectorAll('.export-panel label')].find((l) => l.textContent.startsWith('PNG — mockup da camiseta')).click()")
  await host.waitFor("document.querySelector('.export-panel .export-run')?.textContent === 'Baixar mockup'", 'the mockup format')
  await host.eval("document.querySelector('.export-panel .export-run').click()")
  await host.waitFor("document.querySelector('.action-status')?.textContent.startsWith('Mockup salvo: 1300 × 1430 px, camiseta vermelha')", 'the export notice')
  const dialog = host.events.findLast((m) => m.event === 'dialog' && m.kind === 'save')
  assert.equal(dialog.name, 'halftone-mockup-camiseta.png')
  const png = readFileSync(target)
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20), png.includes('pHYs')], [1300, 1430, false])
  console.log(`mockup: ${png.length} bytes; janelas: ${black}, ${red}`)
})
