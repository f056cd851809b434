// "Remover fundo" in Chromium on a logo over white: the eyedropper picks the background (magenta
// preview, nothing removed), "Remover fundo" removes it, a burst of tolerance moves is one history
// entry, the erase and restore brushes fix the cut, undo and redo step through it, "Aplicar ao
// trabalho" commits it and "PNG — imagem sem fundo" writes the file at the original's size, read back
// by ImageMagick: transparent where the background and the erased part were, the logo's pixels as drawn;
// the print PNG of the artwork then carries the cut too. A stroke painted live, undone and redone
// without a render, ends as the engine's full render shows it.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'
import { it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { dir } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const page = () => s.b.page
const panel = () => page().locator('.fundo-panel')
const bar = () => page().locator('.fundo-stagebar')

const W = 800
const H = 500

/** 800 × 500 white with a pure red ring (white inside) and a pure blue block: colours any colour
 *  management leaves as they are. */
function logo() {
  const path = join(dir, 'Logo Branco.png')
  execFileSync('convert', [
    '-size', `${W}x${H}`, 'xc:white',
    '-fill', '#ff0000', '-draw', 'circle 560,250 560,100',
    '-fill', 'white', '-draw', 'circle 560,250 560,200',
    '-fill', '#0000ff', '-draw', 'rectangle 60,180 240,320',
    path,
  ])
  return path
}

/** Screen point of picture pixel (x, y): the picture is fitted, centred, in the stage's world (its
 *  height grown by 1.14) with 14 px of padding inside the area above the 60 px band of the scale bar
 *  and zoom toolbar. */
async function screenOf(x, y) {
  const box = await page().locator('.fundo-stage .zoom-canvas').boundingBox()
  const aspect = H / W
  const free = box.height - 60
  const scale = Math.min((box.width - 28) / 1, (free - 28) / (aspect * 1.14)) // screen px per world width
  const left = box.x + (box.width - scale) / 2
  const top = box.y + (free - scale * aspect) / 2
  return { x: left + (x / W) * scale, y: top + (y / H) * scale * aspect }
}

async function drag(points) {
  const mouse = page().mouse
  const first = await screenOf(...points[0])
  await mouse.move(first.x, first.y)
  await mouse.down()
  for (const p of points.slice(1)) {
    const q = await screenOf(...p)
    await mouse.move(q.x, q.y, { steps: 8 })
  }
  await mouse.up()
}

const undoTitle = () => bar().getByRole('button', { name: 'Desfazer' }).getAttribute('title')

it('removes a white background by colour, fixes it with the brushes and exports the background-free PNG', async () => {
  await openEmpty(page(), s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Remover fundo' }).click()])
  await chooser.setFiles(logo())
  await panel().getByRole('button', { name: 'Por cor' }).click()
  await panel().getByText('Primeiro escolha a cor do fundo', { exact: false }).waitFor()
  assert.equal(await panel().getByRole('button', { name: 'Remover fundo' }).isDisabled(), true)

  // The eyedropper on the background: a draft, its share highlighted, nothing removed.
  await panel().locator('.fundo-colour').getByRole('button', { name: 'Selecionar cor' }).click()
  await panel().getByRole('button', { name: 'Clique no fundo da imagem' }).waitFor()
  const bg = await screenOf(400, 40)
  await page().mouse.click(bg.x, bg.y)
  await panel().getByText('Cor #ffffff selecionada. Nada foi removido', { exact: false }).waitFor()
  const share = panel().locator('.fundo-preview-share')
  await share.waitFor()
  const sairia = Number((await share.innerText()).match(/^(\d+)% da imagem sairia \(em destaque\)$/)[1])
  assert.ok(sairia > 60 && sairia < 90, `share ${sairia}`)
  assert.equal(await panel().locator('.fundo-swatches li').getAttribute('title'), 'RGB 255, 255, 255 · conta-gotas · ativa')
  await page().locator('.fundo-stage').screenshot({ path: join(dir, 'fundo-destaque.png') })
  assert.equal(await bar().getByRole('button', { name: 'Restaurar original' }).isDisabled(), true)

  await panel().getByRole('button', { name: 'Remover fundo' }).click()
  await panel().getByText('Remover a cor #ffffff: feito. Dá para desfazer; ajuste a tolerância para refinar esta remoção.').waitFor()
  await panel().getByText(/^Fundo removido · \d+% da imagem saiu$/).waitFor()
  await panel().getByText('Ainda não aplicado ao trabalho: use “Aplicar ao trabalho”, abaixo da imagem.').waitFor()
  assert.equal(await undoTitle(), 'Desfazer: Remover a cor #ffffff')

  // Ten tolerance moves within a second: one history entry.
  await panel().getByText('A tolerância e a região ajustam a última remoção (#ffffff).').waitFor()
  await page().evaluate(async () => {
    const input = document.querySelector('.fundo-panel input[aria-label="Tolerância"]')
    for (let v = 26; v <= 35; v++) {
      input.value = String(v)
      input.dispatchEvent(new Event('input', { bubbles: true }))
      await new Promise((r) => setTimeout(r, 60))
    }
  })
  assert.equal(await undoTitle(), 'Desfazer: Ajustar a remoção da cor #ffffff')
  await bar().getByRole('button', { name: 'Desfazer' }).click()
  assert.equal(await undoTitle(), 'Desfazer: Remover a cor #ffffff')
  assert.equal(await bar().getByRole('button', { name: 'Refazer' }).getAttribute('title'), 'Refazer: Ajustar a remoção da cor #ffffff')
  await bar().getByRole('button', { name: 'Refazer' }).click()
  assert.equal(await panel().locator('input[aria-label="Tolerância"]').inputValue(), '35')

  // Erase the blue block's left half, then restore its top-left corner by mistake and undo that.
  await panel().getByRole('button', { name: 'Apagar', exact: true }).click()
  await panel().getByText('Apagar: Pinte sobre o que deve SAIR da imagem.').waitFor()
  await page().evaluate(() => {
    const input = document.querySelector('.fundo-panel input[aria-label="Tamanho do pincel"]')
    input.value = '8'
    input.dispatchEvent(new Event('input', { bubbles: true }))
  })
  await drag([[90, 200], [90, 300], [130, 300], [130, 200]])
  assert.equal(await undoTitle(), 'Desfazer: Apagar com o pincel')
  await panel().getByRole('button', { name: 'Restaurar', exact: true }).click()
  await drag([[80, 200], [120, 200]])
  assert.equal(await undoTitle(), 'Desfazer: Restaurar com o pincel')
  await bar().getByRole('button', { name: 'Desfazer' }).click()
  assert.equal(await undoTitle(), 'Desfazer: Apagar com o pincel')
  await bar().getByRole('button', { name: 'Refazer' }).click()
  await bar().getByRole('button', { name: 'Desfazer' }).click()
  await page().locator('.fundo-stage').screenshot({ path: join(dir, 'fundo-pincel.png') })

  // Applied to the work: a version "Sem fundo", the tool's flag in use.
  await page().getByRole('button', { name: 'Aplicar ao trabalho' }).click()
  await page().getByText('Remoção de fundo aplicada ao trabalho.').waitFor()
  await panel().getByText('Fundo removido em uso').waitFor()
  await panel().getByRole('button', { name: 'Usar a imagem original' }).waitFor()

  await page().getByRole('button', { name: 'Exportar' }).click()
  const exportPanel = page().locator('.export-panel')
  assert.equal(await exportPanel.getByRole('radio', { name: 'PNG — imagem sem fundo' }).isChecked(), true)
  await exportPanel.getByText(`${W} × ${H} px (resolução do arquivo) · fundo transparente · sem halftone`).waitFor()
  const [d] = await Promise.all([page().waitForEvent('download'), exportPanel.getByRole('button', { name: 'Baixar PNG sem fundo' }).click()])
  assert.equal(d.suggestedFilename(), 'Logo-Branco-sem-fundo.png')
  const file = join(dir, 'sem-fundo.png')
  await d.saveAs(file)
  await page().getByText(`PNG sem fundo baixado: ${W} × ${H} px, com transparência real (sem cor de fundo gravada).`).waitFor()

  assert.equal(execFileSync('convert', [file, '-format', '%w %h', 'info:'], { encoding: 'utf8' }), `${W} ${H}`)
  const at = (x, y) => execFileSync('convert', [file, '-format', `%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)],%[fx:round(255*a)]`, '-crop', `1x1+${x}+${y}`, 'info:'], { encoding: 'utf8' })
  const alpha = (x, y) => at(x, y).split(',')[3]
  // The background and the ring's connected outside are gone; the white inside the ring stays.
  for (const [x, y] of [[5, 5], [400, 40], [795, 495], [300, 250]]) assert.equal(alpha(x, y), '0', `background at ${x},${y}`)
  assert.equal(at(560, 250), '255,255,255,255')
  // The logo's pixels are untouched inside its shapes.
  for (const [x, y] of [[560, 120], [430, 250], [690, 250], [200, 250], [230, 310]]) assert.match(at(x, y), /^(255,0,0|0,0,255),255$/, `logo at ${x},${y}`)
  // The erased strip of the block is transparent, its right part still blue.
  for (const [x, y] of [[100, 250], [120, 280]]) assert.equal(alpha(x, y), '0', `erased at ${x},${y}`)
  assert.equal(at(200, 200), '0,0,255,255')

  // The other tools read the applied cut: the print PNG of the artwork is transparent around the logo.
  await exportPanel.getByRole('radio', { name: 'PNG — arte para impressão' }).check()
  const [p] = await Promise.all([page().waitForEvent('download'), exportPanel.getByRole('button', { name: 'Baixar PNG', exact: true }).click()])
  const print = join(dir, 'impressao.png')
  await p.saveAs(print)
  const [pw, ph] = execFileSync('convert', [print, '-format', '%w %h', 'info:'], { encoding: 'utf8' }).split(' ').map(Number)
  const printAlpha = (x, y) => execFileSync('convert', [print, '-format', '%[fx:round(255*a)]', '-crop', `1x1+${Math.round((x / W) * pw)}+${Math.round((y / H) * ph)}`, 'info:'], { encoding: 'utf8' })
  assert.deepEqual([printAlpha(5, 5), printAlpha(300, 250), printAlpha(560, 120), printAlpha(200, 250)], ['0', '0', '255', '255'])

  // Editar → "Restaurar imagem sem remoção de fundo": a version without the removal, the recipe kept in the tool.
  await page().keyboard.press('Escape')
  await page().locator('.menu-top', { hasText: 'Editar' }).click()
  await page().getByRole('menuitem', { name: 'Restaurar imagem sem remoção de fundo' }).click()
  await page().getByText('Fundo restaurado: a imagem volta a ser usada com o fundo original.').waitFor()
  await panel().getByRole('button', { name: 'Usar o fundo removido' }).waitFor()
  await page().locator('.menu-top', { hasText: 'Editar' }).click()
  assert.equal(await page().getByRole('menuitem', { name: 'Restaurar imagem sem remoção de fundo' }).getAttribute('title'), 'Nenhum fundo foi removido.')
  await page().keyboard.press('Escape')
})

/** The picture on the stage once its halo tiles are done (the brush ring out of the way). */
async function settledStage() {
  await page().mouse.move(2, 2)
  await page().locator('.fundo-stage[data-halo="0"]').waitFor()
  const a = await screenOf(0, 0)
  const b = await screenOf(W, H)
  return page().screenshot({ clip: { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y } })
}

it('paints a stroke live on the shown cut, undoes and redoes it without a render, and ends equal to the full render', async () => {
  await openEmpty(page(), s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Remover fundo' }).click()])
  await chooser.setFiles(logo())
  await panel().getByRole('button', { name: 'Por cor' }).click()
  await panel().locator('.fundo-colour').getByRole('button', { name: 'Selecionar cor' }).click()
  const bg = await screenOf(400, 40)
  await page().mouse.click(bg.x, bg.y)
  await panel().getByText('Cor #ffffff selecionada.', { exact: false }).waitFor()
  await panel().getByRole('button', { name: 'Remover fundo' }).click()
  await panel().getByText(/^Fundo removido · \d+% da imagem saiu$/).waitFor()
  await page().locator(`.fundo-stage[data-width="${W}"]`).waitFor()
  await panel().getByRole('button', { name: 'Apagar', exact: true }).click()
  const before = await settledStage()

  // Across the ring's outer edge and through the white inside it, where the halo colours change.
  await drag([[440, 180], [520, 250], [440, 320]])
  assert.equal(await undoTitle(), 'Desfazer: Apagar com o pincel')
  const stage = page().locator('.fundo-stage')
  assert.equal(await stage.getAttribute('data-live'), '1', 'painted on the shown picture, not rendered again')
  const painted = await settledStage()
  assert.notDeepEqual(painted, before)

  // Undo and redo write the stroke's rectangle back: the shown picture stays the brush's (no render).
  for (const [button, expected] of [['Desfazer', before], ['Refazer', painted], ['Desfazer', before], ['Refazer', painted]]) {
    const version = await stage.getAttribute('data-version')
    await bar().getByRole('button', { name: button }).click()
    await page().locator(`.fundo-stage:not([data-version="${version}"])`).waitFor()
    assert.equal(await stage.getAttribute('data-live'), '1', `${button} without a render`)
    assert.deepEqual(await settledStage(), expected, `${button}: the same pixels`)
  }

  // The engine's full render of the same recipe (reached through "Restaurar original" and back) is
  // what the brush showed.
  await bar().getByRole('button', { name: 'Restaurar original' }).click()
  await page().locator('.fundo-stage[data-live="0"]').waitFor()
  const restored = await stage.getAttribute('data-version')
  await bar().getByRole('button', { name: 'Desfazer' }).click()
  await page().locator(`.fundo-stage:not([data-version="${restored}"])`).waitFor()
  assert.equal(await stage.getAttribute('data-live'), '0')
  assert.equal(await undoTitle(), 'Desfazer: Apagar com o pincel')
  assert.deepEqual(await settledStage(), painted)
})

it('brings the unapplied removal and the selection drafts back after a reload', async () => {
  await openEmpty(page(), s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Remover fundo' }).click()])
  await chooser.setFiles(logo())
  await panel().getByRole('button', { name: 'Por cor' }).click()
  const picking = panel().getByRole('button', { name: 'Clique no fundo da imagem' })
  const pick = async (x, y, hex) => {
    if (!(await picking.isVisible())) await panel().locator('.fundo-colour').getByRole('button', { name: 'Selecionar cor' }).click()
    const at = await screenOf(x, y)
    await page().mouse.click(at.x, at.y)
    await panel().getByText(`Cor ${hex} selecionada.`, { exact: false }).waitFor()
  }
  await pick(400, 40, '#ffffff')
  await panel().getByRole('button', { name: 'Remover fundo' }).click()
  const removed = panel().getByText(/^Fundo removido · [1-9]\d*% da imagem saiu$/)
  const share = await removed.innerText()
  await pick(560, 120, '#ff0000')
  await pick(430, 250, '#ff0000')
  await page().locator('.session-badge').getByText(/^Salvo às \d\d:\d\d$/).waitFor()

  await page().reload()
  await page().getByText('A arte da sessão anterior voltou.').waitFor()
  const swatch = panel().locator('.fundo-swatches li')
  await swatch.waitFor()
  assert.equal(await swatch.getAttribute('title'), 'RGB 255, 0, 0 · conta-gotas · 2 pontos · ativa')
  await panel().getByText(share).waitFor()
  assert.equal(await undoTitle(), 'Desfazer: Retomar os ajustes não aplicados')
  await page().getByText('Há ajustes não aplicados nesta ferramenta.').waitFor()
  await panel().locator('.fundo-preview-share').waitFor()
  await page().screenshot({ path: join(dir, 'fundo-sessao.png') })

  // Applied after the reload: the drafts become the second removal, the tab's work is clean again.
  await page().getByRole('button', { name: 'Aplicar ao trabalho' }).click()
  await page().getByText('Remoção de fundo aplicada ao trabalho.').waitFor()
  assert.equal(await swatch.count(), 0)
  assert.equal(await undoTitle(), 'Desfazer: Remover a cor #ff0000')
})
