// A traced logo corrected in the desktop window: the SVG opens in the real embedded studio, one colour
// is changed across it, a stray shape deleted and a node moved on the stage, and the edited file leaves
// through the native "Salvar arquivo" dialog and is read back through the engine's import.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { chooseFiles, screenshot, startHost, tempDir } from './host_harness.mjs'
import { engineCall, pathOp } from './support/vector_engine.mjs'

const bars = Array.from({ length: 6 }, (_, i) => `<path d="M${40 + i * 50} 40h20v60h-20z" fill="${i % 2 ? '#cc2233' : '#2255aa'}"/>`).join('')
const LOGO = `<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200" viewBox="0 0 400 200"><path id="base" d="M10 120H390V180H10Z" fill="#112233"/>${bars}<path d="M200 135L215 165H185Z" fill="#ffcc00"/></svg>`
const VIEW = [400, 200]

let host

before(async () => {
  host = await startHost({ ready: "document.querySelector('.studio') !== null" })
})

after(async () => { await host?.stop() })

// In the page: the file chooser answered with the logo (the test host drives no open dialog), and
// pointer input on the stage at document points of the fitted view (32 px padding, centred).
const PAGE_HELPERS = `${chooseFiles(`new File([${JSON.stringify(LOGO)}], 'logo.svg', { type: 'image/svg+xml' })`)}
  window.kpAt = (x, y) => {
    const r = document.querySelector('[data-testid=vector-canvas]').getBoundingClientRect()
    const k = Math.min((r.width - 64) / ${VIEW[0]}, (r.height - 64) / ${VIEW[1]})
    return [r.left + r.width / 2 + (x - ${VIEW[0] / 2}) * k, r.top + r.height / 2 + (y - ${VIEW[1] / 2}) * k]
  }
  window.kpPointer = (type, x, y, buttons) => {
    const [cx, cy] = window.kpAt(x, y)
    document.querySelector('[data-testid=vector-canvas]').dispatchEvent(new PointerEvent(type,
      { bubbles: true, clientX: cx, clientY: cy, pointerId: 1, isPrimary: true, button: 0, buttons, pointerType: 'mouse' }))
  }
  window.kpDrag = async (from, to) => {
    const frame = () => new Promise((r) => requestAnimationFrame(r))
    kpPointer('pointerdown', ...from, 1)
    for (let i = 1; i <= 6; i++) {
      await frame()
      kpPointer('pointermove', from[0] + ((to[0] - from[0]) * i) / 6, from[1] + ((to[1] - from[1]) * i) / 6, 1)
    }
    await frame()
    kpPointer('pointerup', ...to, 0)
  }
  window.kpKey = (key) => window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
`
const panelHas = (text) => `document.querySelector('.vector-panel')?.textContent.includes(${JSON.stringify(text)})`
const toast = (text) => `[...document.querySelectorAll('.vector-toast')].some((t) => t.textContent.includes(${JSON.stringify(text)}))`

test('a traced logo is corrected on the stage and saved through the native dialog', async () => {
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('Exemplo: emblema dourado')", 'the sample')
  await host.eval(PAGE_HELPERS)
  await host.eval("document.querySelector('.image-panel .primary').click()")
  await host.waitFor("document.querySelector('.image-name')?.textContent.includes('logo')", 'the opened logo')
  await host.eval("[...document.querySelectorAll('.rail-tool')].find((b) => b.textContent.includes('Vetorizar')).click()")
  await host.waitFor(panelHas('8 obj. · 4 cores'), 'the vector document')
  // The stage is drawn at its own size (it stayed blank in the window until a resize once).
  await host.waitFor("(() => { const c = document.querySelector('[data-testid=vector-canvas]'); return c.width === Math.round(c.getBoundingClientRect().width * devicePixelRatio) })()", 'the drawn stage')

  // One colour across the document, as the colour picker reports it.
  await host.eval(`const i = document.querySelector('[aria-label="Trocar a cor #cc2233"]')
    i.value = '#00aa44'; i.dispatchEvent(new Event('input', { bubbles: true })); i.dispatchEvent(new Event('change', { bubbles: true }))`)
  await host.waitFor(toast('Cor trocada em todo o vetor'), 'the colour notice')

  // The stray triangle: picked on the stage, deleted with the Delete key.
  await host.eval("kpPointer('pointerdown', 200, 158, 1); kpPointer('pointerup', 200, 158, 0)")
  await host.waitFor("document.querySelector('.vector-selection-bar')?.textContent.includes('1 objeto')", 'the selected triangle')
  await host.eval("kpKey('Delete')")
  await host.waitFor(toast('Objeto excluído — Ctrl + Z desfaz'), 'the delete notice')
  await host.waitFor(panelHas('7 obj. · 3 cores'), 'seven objects')

  // A corner of the base moved with the nodes tool.
  await host.eval("kpPointer('pointerdown', 200, 170, 1); kpPointer('pointerup', 200, 170, 0); kpKey('a')")
  await host.waitFor("document.querySelector('.vector-selection-bar')?.textContent.includes('1 objeto')", 'the selected base')
  await host.eval('await kpDrag([390, 120], [380, 110])')
  await host.waitFor("document.querySelector('.vector-node-box')?.textContent.includes('Nó 2 · subcaminho 1 · 4 nós')", 'the moved node')

  const shot = screenshot(host, join(tempDir('kp-vector-shot-'), 'editor.png'))
  console.log(`screenshot: ${shot}`)

  const dir = tempDir('kp-vector-save-')
  const target = join(dir, 'logo-corrigido.svg')
  await host.request('answer', { kind: 'save', path: target })
  await host.eval("[...document.querySelectorAll('.vector-panel button')].find((b) => b.textContent === 'Baixar SVG editado').click()")
  const dialog = await host.waitEvent((m) => m.event === 'dialog' && m.kind === 'save')
  assert.equal(dialog.title, 'Salvar arquivo')
  assert.equal(dialog.name, 'logo-vetor-editado.svg')
  await host.waitFor("document.body.textContent.includes('SVG editado salvo: 7 objetos, 3 cores.')", 'the saved notice')

  const objects = (await engineCall('kp_vector_import', readFileSync(target, 'utf8'))).document.objects
  assert.equal(objects.length, 7)
  assert.deepEqual([...new Set(objects.map((o) => o.fill))].sort(), ['#00aa44', '#112233', '#2255aa'])
  const base = objects.find((o) => o.name === 'base')
  // Pointer positions are whole pixels of a 2.4× view: the node lands within half a unit.
  const node = await pathOp({ op: 'nodeKind', d: base.d, subpath: 0, node: 1 })
  assert.equal(node.kind, 'corner')
  assert.ok(Math.hypot(node.position[0] - 380, node.position[1] - 110) < 0.5, `node at ${node.position}`)
})
