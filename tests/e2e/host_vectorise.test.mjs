// Vetorizar in the desktop window: a drawn logo and a drawn illustration are opened in the real
// embedded studio, vectorised by the engine's worker inside WebKit, and leave through the export panel
// and the native "Salvar arquivo" dialog; each SVG on disk is drawn by rsvg-convert and compared with
// the picture it came from.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { chooseFiles, fileOf, screenshot, startHost, tempDir } from './host_harness.mjs'

const dir = tempDir('kp-host-vectorise-')
let host

before(async () => {
  host = await startHost({ ready: "document.querySelector('.studio') !== null" })
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('Exemplo')", 'the sample')
})

after(async () => { await host?.stop() })

/** A PNG drawn by ImageMagick: `draw` are its arguments after the canvas. */
function drawn(name, size, canvas, draw) {
  const path = join(dir, name)
  execFileSync('convert', ['-size', size, canvas, ...draw, path])
  return path
}

/** Opens `path` as a new artwork and vectorises it with the kind chosen; answers the panel's text. */
async function vectorise(path, kind) {
  const name = path.split('/').pop()
  await host.eval(chooseFiles(fileOf(readFileSync(path), name, 'image/png')))
  await host.eval("[...document.querySelectorAll('.rail-tool')].find((b) => b.textContent.includes('Imagem')).click()")
  await host.eval("document.querySelector('.image-panel .primary').click()")
  await host.waitFor(`document.querySelector('.image-name')?.textContent.includes(${JSON.stringify(name)})`, 'the opened artwork')
  await host.eval("[...document.querySelectorAll('.rail-tool')].find((b) => b.textContent.includes('Vetorizar')).click()")
  await host.eval(`const s = document.querySelector('.vectorise-panel select')
    s.value = ${JSON.stringify(kind)}; s.dispatchEvent(new Event('change', { bubbles: true }))`)
  await host.waitFor("(() => { const b = document.querySelector('.vectorise-panel button.primary'); return b && !b.disabled })()", 'the plan')
  await host.eval("document.querySelector('.vectorise-panel button.primary').click()")
  await host.waitFor("document.querySelector('.vectorise-panel .vectorise-result') !== null && !document.querySelector('.vectorise-progress')", 'the result', 180_000)
  return host.eval("return document.querySelector('.vectorise-panel .vectorise-result').innerText")
}

/** Exports the kept vector through the native save dialog; answers the file's path on disk. */
async function exportVector(file) {
  const target = join(dir, file)
  await host.request('answer', { kind: 'save', path: target })
  await host.eval("document.querySelector('.export-button').click()")
  await host.waitFor("document.querySelector('.export-panel .export-run')?.textContent === 'Baixar SVG vetorizado'", 'the vector export')
  await host.eval("document.querySelector('.export-panel .export-run').click()")
  const dialog = await host.waitEvent((m) => m.event === 'dialog' && m.kind === 'save' && m.name === file)
  assert.equal(dialog.title, 'Salvar arquivo')
  await host.waitFor("document.querySelector('.action-status')?.textContent.startsWith('SVG vetorizado salvo:')", 'the saved notice')
  await host.eval("document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))")
  return target
}

/** The SVG drawn by rsvg-convert at the picture's size, against the picture: the mean colour error
 *  (0-255, both over the same grey) and the share of the picture's opaque pixels the SVG covers. */
function compare(svg, png, [w, h]) {
  const render = `${svg}.png`
  execFileSync('rsvg-convert', ['-w', String(w), '-h', String(h), '-o', render, svg])
  const stats = (args) => execFileSync('convert', args, { encoding: 'utf8' }).trim()
  // Both flattened on the same grey: a missing shape shows as the grey, a wrong colour as itself.
  const flat = (f) => ['(', f, '-background', '#808080', '-flatten', ')']
  const error = Number(stats([...flat(png), ...flat(render), '-compose', 'difference', '-composite', '-colorspace', 'gray', '-format', '%[fx:mean*255]', 'info:']))
  const covered = Number(stats([png, '-alpha', 'extract', '-threshold', '50%', render, '-alpha', 'extract', '-threshold', '50%', '-compose', 'multiply', '-composite', '-format', '%[fx:mean]', 'info:']))
  const opaque = Number(stats([png, '-alpha', 'extract', '-threshold', '50%', '-format', '%[fx:mean]', 'info:']))
  return { error, coverage: covered / opaque }
}

test('a logo and an illustration are vectorised in the window and saved as SVG files', async () => {
  // A logo: a red ring, a blue bar and a dark letter shape on transparency.
  const logo = drawn('Marca Loja.png', '480x320', 'xc:none', [
    '-fill', 'none', '-stroke', '#d22', '-strokewidth', '36', '-draw', 'circle 150,160 150,70',
    '-stroke', 'none', '-fill', '#1565c0', '-draw', 'roundrectangle 280,60 450,120 18,18',
    '-fill', '#222', '-draw', 'polygon 290,270 340,150 390,270 365,270 340,210 315,270',
  ])
  const logoBox = await vectorise(logo, 'logo')
  assert.match(logoBox, /Cores\s+3\s/)
  const logoSvg = await exportVector('Marca-Loja-vetorizado.svg')
  assert.match(readFileSync(logoSvg, 'utf8'), /<svg[^>]* width="250mm" height="166\.67mm"/)
  const l = compare(logoSvg, logo, [480, 320])
  assert.ok(l.error < 4 && l.coverage > 0.99, `logo: ${JSON.stringify(l)}`)

  // An illustration: a sky in a gradient, a sun, hills and a house with outlines.
  const art = drawn('cena.png', '400x300', 'gradient:#5aa9e6-#f6e7c1', [
    '-fill', '#ffb300', '-stroke', '#e65100', '-strokewidth', '3', '-draw', 'circle 310,70 310,35',
    '-stroke', '#1b5e20', '-fill', '#43a047', '-draw', 'ellipse 90,300 200,110 180,360',
    '-fill', '#7cb342', '-draw', 'ellipse 330,310 180,90 180,360',
    '-stroke', '#3e2723', '-fill', '#d84315', '-draw', 'polygon 150,170 210,120 270,170',
    '-fill', '#fbe9e7', '-draw', 'rectangle 160,170 260,240', '-fill', '#5d4037', '-draw', 'rectangle 198,195 222,240',
  ])
  const artBox = await vectorise(art, 'illustration')
  const paths = Number(/Caminhos\s+(\d+)/.exec(artBox)[1])
  assert.ok(paths > 8, artBox)
  const artSvg = await exportVector('cena-vetorizado.svg')
  const a = compare(artSvg, art, [400, 300])
  // Stacked layers leave no gaps: every pixel of the opaque picture is covered.
  assert.ok(a.error < 6 && a.coverage === 1, `illustration: ${JSON.stringify(a)}`)
  console.log(`logo ${JSON.stringify(l)}, illustration ${paths} paths ${JSON.stringify(a)}; screenshot: ${screenshot(host, join(dir, 'janela.png'))}`)
})
