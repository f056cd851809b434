// The vector editor in Chromium: an opened SVG is edited on the stage (select, recolour a colour
// across the document, drag a node and a handle, add and delete a node, undo and redo), downloaded,
// and the written file is read back through the engine's import.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { describe, it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { writeFixture } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'
import { engineCall, pathOp } from './support/vector_engine.mjs'

const s = useStudio(startServer)
const page = () => s.b.page
const VIEW = [400, 200]

const bars = Array.from({ length: 6 }, (_, i) => `<path d="M${40 + i * 50} 40h20v60h-20z" fill="${i % 2 ? '#cc2233' : '#2255aa'}"/>`).join('')
const LOGO = `<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200" viewBox="0 0 400 200"><path id="base" d="M10 120H390V180H10Z" fill="#112233"/>${bars}<path d="M200 135L215 165H185Z" fill="#ffcc00"/></svg>`

/** Screen position of a document point in the fitted view (32 px padding, centred). */
async function at(x, y) {
  const box = await page().locator('[data-testid=vector-canvas]').boundingBox()
  const k = Math.min((box.width - 64) / VIEW[0], (box.height - 64) / VIEW[1])
  return [box.x + box.width / 2 + (x - VIEW[0] / 2) * k, box.y + box.height / 2 + (y - VIEW[1] / 2) * k]
}

async function dragDoc(from, to) {
  const [x0, y0] = await at(...from)
  const [x1, y1] = await at(...to)
  await page().mouse.move(x0, y0)
  await page().mouse.down()
  await page().mouse.move((x0 + x1) / 2, (y0 + y1) / 2, { steps: 3 })
  await page().mouse.move(x1, y1, { steps: 3 })
  await page().mouse.up()
}

const toast = (text) => page().locator('.vector-toast', { hasText: text }).waitFor()
const panel = () => page().locator('.vector-panel')

describe('vector editor', () => {
  it('corrects an opened logo on the stage and downloads it', async () => {
    await page().goto(s.url)
    const file = writeFixture('logo.svg', LOGO)
    const [chooser] = await Promise.all([
      page().waitForEvent('filechooser'),
      page().locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click(),
    ])
    await chooser.setFiles(file)
    await page().locator('.rail-tool', { hasText: 'Vetorizar' }).click()
    await panel().getByText('8 obj. · 4 cores').waitFor()

    // Select one bar, then add another with Shift; Escape clears.
    await page().mouse.click(...(await at(50, 70)))
    await page().locator('.vector-selection-bar', { hasText: '1 objeto' }).waitFor()
    await page().keyboard.down('Shift')
    await page().mouse.click(...(await at(100, 70)))
    await page().keyboard.up('Shift')
    await page().locator('.vector-selection-bar', { hasText: '2 objetos' }).waitFor()
    await page().keyboard.press('Escape')
    await page().locator('.vector-selection-bar').waitFor({ state: 'detached' })

    // One colour across the document.
    await panel().getByLabel('Trocar a cor #cc2233').fill('#00aa44')
    await toast('Cor trocada em todo o vetor')
    await panel().getByText('#00aa44').waitFor()

    // Delete a stray shape (the triangle) with the Delete key.
    await page().mouse.click(...(await at(200, 158)))
    await page().keyboard.press('Delete')
    await toast('Objeto excluído — Ctrl + Z desfaz')
    await panel().getByText('7 obj. · 3 cores').waitFor()

    // Nodes of the base: drag a corner, make it smooth and drag its handle, add a node on the top
    // edge by double click and delete it again.
    await page().mouse.click(...(await at(200, 170)))
    await page().keyboard.press('a')
    await dragDoc([390, 120], [380, 110])
    await page().locator('.vector-node-box', { hasText: 'Nó 2 · subcaminho 1 · 4 nós' }).waitFor()
    await page().locator('.vector-node-box').getByRole('button', { name: 'Suave' }).click()
    await page().locator('.vector-node-box').getByRole('button', { name: 'Suave', pressed: true }).waitFor()
    // Its outgoing handle, where the engine puts it, dragged down: the incoming one follows (smooth).
    const smooth = await pathOp({ op: 'setNodeKind', d: 'M10 120L380 110L390 180L10 180Z', subpath: 0, node: 1, kind: 'smooth' })
    const handle = (await pathOp({ op: 'parse', d: smooth.d })).path.subpaths[0].segments[1].c1
    await dragDoc(handle, [handle[0] + 6, handle[1] + 12])
    await page().mouse.dblclick(...(await at(150, 180)))
    await toast('Nó adicionado — a forma não mudou')
    await page().locator('.vector-node-box', { hasText: '5 nós' }).waitFor()
    await page().keyboard.press('Delete')
    await toast('Nó excluído — Ctrl + Z desfaz')
    await page().locator('.vector-node-box', { hasText: '4 nós' }).waitFor()

    // Undo twice brings the added node back and removes it again; redo returns.
    await page().keyboard.press('Control+z')
    await page().locator('.vector-node-box', { hasText: '5 nós' }).waitFor()
    await page().keyboard.press('Control+Shift+z')
    await page().locator('.vector-node-box', { hasText: '4 nós' }).waitFor()

    const [download] = await Promise.all([page().waitForEvent('download'), panel().getByRole('button', { name: 'Baixar SVG editado' }).click()])
    assert.equal(download.suggestedFilename(), 'logo-vetor-editado.svg')
    const svg = readFileSync(await download.path(), 'utf8')
    assert.match(svg, /^<\?xml version="1.0" encoding="UTF-8"\?>\n<!-- Criado no KolmiPro -->\n/)
    const objects = (await engineCall('kp_vector_import', svg)).document.objects
    assert.equal(objects.length, 7)
    assert.deepEqual([...new Set(objects.map((o) => o.fill))].sort(), ['#00aa44', '#112233', '#2255aa'])
    const base = objects.find((o) => o.name === 'base')
    const node = await pathOp({ op: 'nodeKind', d: base.d, subpath: 0, node: 1 })
    assert.deepEqual(node, { kind: 'smooth', position: [380, 110] })
    const out = (await pathOp({ op: 'parse', d: base.d })).path.subpaths[0].segments[1].c1
    assert.ok(Math.hypot(out[0] - handle[0] - 6, out[1] - handle[1] - 12) < 0.5, `handle at ${out}`)
    await page().getByText('SVG editado baixado: 7 objetos, 3 cores.').waitFor()
    assert.deepEqual(s.b.errors, [])
  })

  it('shows the same pixels after redrawing a few milliseconds per frame as after drawing at once', async () => {
    // Thousands of half-transparent overlapping discs (the bitmap takes many frames to redraw) and a
    // half-transparent square on top whose corner is dragged.
    const discs = Array.from({ length: 3000 }, (_, i) => {
      const x = 10 + (i % 60) * 6.5, y = 10 + Math.floor(i / 60) * 3.6
      return `<path d="M${x} ${y}a5 5 0 1 0 10 0a5 5 0 1 0 -10 0z" fill="${i % 3 ? '#2255aa' : '#cc2233'}" fill-opacity="0.6"/>`
    }).join('')
    const square = '<path d="M100 40H300V160H100Z" fill="#ffcc00" fill-opacity="0.5"/>'
    const file = writeFixture('discs.svg', `<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200" viewBox="0 0 400 200">${discs}${square}</svg>`)
    await openEmpty(page(), s.url) // the first scenario's session is not brought back
    const [chooser] = await Promise.all([
      page().waitForEvent('filechooser'),
      page().locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click(),
    ])
    await chooser.setFiles(file)
    await page().locator('.rail-tool', { hasText: 'Vetorizar' }).click()
    await panel().getByText('3001 obj. · 3 cores').waitFor()

    /** The stage once its bitmap is complete and nothing changes any more. */
    const settled = async () => {
      let last = null
      for (;;) {
        await page().waitForTimeout(300)
        const now = await page().evaluate(() => {
          const c = document.querySelector('[data-testid=vector-canvas]')
          return c.dataset.bitmap === 'complete' ? c.toDataURL() : null
        })
        if (now && now === last) return now
        last = now
      }
    }
    /** The same document and view drawn at once: a colour changed across the document and undone. */
    const drawnAtOnce = async () => {
      await panel().getByLabel('Trocar a cor #cc2233').fill('#00aa44')
      await toast('Cor trocada em todo o vetor')
      await page().keyboard.press('Control+z')
      await panel().getByLabel('Trocar a cor #cc2233').waitFor()
      return settled()
    }

    // A zoom settles into a bitmap drawn over several frames.
    await page().mouse.move(...(await at(200, 100)))
    for (let i = 0; i < 4; i++) await page().mouse.wheel(0, -60)
    const zoomed = await settled()
    assert.ok(zoomed === (await drawnAtOnce()), 'the zoomed stage redrawn in slices differs from the one drawn at once')

    // A corner of the square dragged: the bitmap without the square, then with its new shape, each
    // drawn over several frames while the previous one stands in.
    await page().locator('.vector-zoom').getByRole('button', { name: 'Ajustar à tela' }).click()
    await page().mouse.click(...(await at(200, 100)))
    await page().keyboard.press('a')
    await dragDoc([300, 40], [280, 60])
    await page().locator('.vector-node-box', { hasText: 'Nó 2 · subcaminho 1 · 4 nós' }).waitFor()
    await page().keyboard.press('Escape')
    await page().keyboard.press('Escape')
    await page().keyboard.press('v')
    const dragged = await settled()
    assert.ok(dragged === (await drawnAtOnce()), 'the stage after the drag differs from the one drawn at once')
    assert.deepEqual(s.b.errors, [])
  })
})
