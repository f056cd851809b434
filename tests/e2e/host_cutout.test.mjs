// "Remover fundo" in the desktop window: a logo on white opens in the embedded studio, its background
// is detected and removed by colour, part of it is erased with the brush on the stage, the removal is
// applied to the work and "PNG — imagem sem fundo" leaves through the native "Salvar arquivo" dialog;
// ImageMagick reads the file back.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { chooseFiles, fileOf, screenshot, startHost, tempDir } from './host_harness.mjs'

const W = 600
const H = 400
const dir = tempDir('kp-cutout-host-')
const logo = join(dir, 'logo.png')
execFileSync('convert', ['-size', `${W}x${H}`, 'xc:white', '-fill', '#ff0000', '-draw', 'circle 420,200 420,80', '-fill', '#0000ff', '-draw', 'rectangle 40,120 220,280', logo])

let host

before(async () => {
  host = await startHost({ ready: "document.querySelector('.studio') !== null" })
})

after(async () => { await host?.stop() })

// In the page: the file chooser answered with the logo, and pointer input on the removal stage at
// picture pixels (the picture fitted in a world 1.14 times its height, 14 px of padding).
const PAGE_HELPERS = `${chooseFiles(fileOf(readFileSync(logo), 'logo.png', 'image/png'))}
  window.kpAt = (x, y) => {
    const r = document.querySelector('.fundo-stage .zoom-canvas').getBoundingClientRect()
    const aspect = ${H / W}
    const free = r.height - 60 // above the scale bar and zoom toolbar
    const scale = Math.min(r.width - 28, (free - 28) / (aspect * 1.14))
    return [r.left + (r.width - scale) / 2 + (x / ${W}) * scale, r.top + (free - scale * aspect) / 2 + (y / ${H}) * scale * aspect]
  }
  window.kpPointer = (type, x, y, buttons) => {
    const [cx, cy] = window.kpAt(x, y)
    document.querySelector('.fundo-stage .zoom-canvas').dispatchEvent(new PointerEvent(type,
      { bubbles: true, clientX: cx, clientY: cy, pointerId: 1, isPrimary: true, button: 0, buttons, pointerType: 'mouse' }))
  }
  window.kpButton = (scope, name) => [...document.querySelectorAll(scope + ' button')].find((b) => b.textContent.trim() === name)
`
const has = (scope, text) => `document.querySelector(${JSON.stringify(scope)})?.textContent.includes(${JSON.stringify(text)})`

test('a white background is removed by colour, fixed with the brush and saved through the native dialog', async () => {
  await host.waitFor("document.querySelector('.image-name') !== null", 'the sample')
  await host.eval(PAGE_HELPERS)
  await host.eval("document.querySelector('.image-panel .primary').click()")
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('logo')", 'the opened logo')
  await host.eval("[...document.querySelectorAll('.rail-tool')].find((b) => b.textContent.includes('Remover fundo')).click()")
  await host.waitFor("!!kpButton('.fundo-panel', 'Por cor')", 'the removal panel')
  await host.eval("kpButton('.fundo-panel', 'Por cor').click()")
  await host.eval("kpButton('.fundo-panel', 'Detectar').click()")
  await host.waitFor(has('.fundo-panel', 'Fundo provável: #ffffff'), 'the detected background')
  await host.waitFor(has('.fundo-panel', '% sairia'), 'the highlighted share')
  await host.eval("kpButton('.fundo-panel', 'Remover fundo').click()")
  await host.waitFor(has('.fundo-panel', 'Remover a cor #ffffff: feito.'), 'the removal')

  // An erase stroke down the blue block's left part, drawn frame by frame.
  await host.eval("kpButton('.fundo-panel', 'Apagar').click()")
  await host.eval(`const frame = () => new Promise((r) => requestAnimationFrame(r))
    kpPointer('pointerdown', 80, 130, 1)
    for (let i = 1; i <= 12; i++) { await frame(); kpPointer('pointermove', 80, 130 + i * 12, 1) }
    await frame()
    kpPointer('pointerup', 80, 274, 0)`)
  await host.waitFor("document.querySelector('.fundo-stagebar button')?.title === 'Desfazer: Apagar com o pincel'", 'the stroke in the history')
  await host.waitFor("[...document.querySelectorAll('.action-bar button')].some((b) => b.textContent === 'Aplicar ao trabalho')", 'the apply button')
  await host.eval("[...document.querySelectorAll('.action-bar button')].find((b) => b.textContent === 'Aplicar ao trabalho').click()")
  await host.waitFor(has('.fundo-panel', 'Fundo removido em uso'), 'the removal in use')
  console.log(`screenshot: ${screenshot(host, join(dir, 'fundo.png'))}`)

  const target = join(dir, 'logo-sem-fundo.png')
  await host.request('answer', { kind: 'save', path: target })
  await host.eval("[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Exportar').click()")
  await host.waitFor(has('.export-panel', `${W} × ${H} px (resolução do arquivo) · fundo transparente · sem halftone`), 'the export details')
  await host.eval("kpButton('.export-panel', 'Baixar PNG sem fundo').click()")
  const dialog = await host.waitEvent((m) => m.event === 'dialog' && m.kind === 'save')
  assert.equal(dialog.title, 'Salvar arquivo')
  assert.equal(dialog.name, 'logo-sem-fundo.png')
  await host.waitFor(`document.body.textContent.includes('PNG sem fundo salvo: ${W} × ${H} px')`, 'the saved notice')

  const at = (x, y) => execFileSync('convert', [target, '-format', '%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)],%[fx:round(255*a)]', '-crop', `1x1+${x}+${y}`, 'info:'], { encoding: 'utf8' })
  assert.equal(execFileSync('convert', [target, '-format', '%w %h', 'info:'], { encoding: 'utf8' }), `${W} ${H}`)
  const alpha = (x, y) => at(x, y).split(',')[3]
  // The background and the erased strip are transparent; the logo keeps its pixels.
  assert.deepEqual([alpha(5, 5), alpha(300, 30), alpha(80, 200)], ['0', '0', '0'])
  assert.deepEqual([at(420, 200), at(180, 200)], ['255,0,0,255', '0,0,255,255'])
})
