// The Vetorizar panel in Chromium: a drawn logo is vectorised (phases, result box, the editor takes
// the vector), a changed setting marks the result outdated, and the "SVG — arte vetorizada" export
// writes the vector at the artwork's physical size, read back by rsvg-convert. The panel's settings
// belong to each tab and come back with a saved project.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { dir, drawn } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const page = () => s.b.page
const panel = () => page().locator('.vectorise-panel')

/** Uploads the logo and opens a tool. */
async function openLogo(tool) {
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(logo())
  await page().locator('.image-name').getByText('Logo da Loja.png').waitFor()
  await page().locator('.rail-tool', { hasText: tool }).click()
}

/** 600 × 400: a red disc and a dark blue block on a transparent field. */
function logo() {
  const path = join(dir, 'Logo da Loja.png')
  execFileSync('convert', ['-size', '600x400', 'xc:none', '-fill', '#d33', '-draw', 'circle 300,200 300,40', '-fill', '#246', '-draw', 'rectangle 20,20 160,120', path])
  return path
}

it('vectorises the artwork, keeps the result and exports it at its physical size', async () => {
  await openEmpty(page(), s.url)
  await openLogo('Vetorizar')

  await panel().getByRole('heading', { name: 'Vetorizar imagem' }).waitFor()
  await panel().getByText('Usando: Logotipos e letras.', { exact: false }).waitFor()
  const run = panel().getByRole('button', { name: 'Vetorizar imagem' })
  await page().waitForFunction(() => !document.querySelector('.vectorise-panel button.primary')?.disabled)
  await run.click()
  await panel().getByRole('heading', { name: 'Resultado pronto' }).waitFor({ timeout: 60_000 })
  await page().getByText('Vetor pronto: 2 caminhos, 2 cores. Exporte em Exportar → SVG.').waitFor()
  const box = await panel().locator('.vectorise-result dl').innerText()
  assert.match(box, /Caminhos\s+2\s+Cores\s+2\s+Arquivo\s+1 KB\s+Tempo\s+\d+,\d s\s+Tamanho\s+25,0 × 16,7 cm/)
  await panel().getByRole('button', { name: 'Vetorizar de novo' }).waitFor()
  // The vector editor took the result.
  await page().locator('.vector-counts').getByText('2 obj. · 2 cores').waitFor()
  await page().screenshot({ path: join(dir, 'vetorizado.png') })

  // Another stroke level: the kept result is outdated, not recomputed.
  await panel().getByRole('button', { name: 'Suave', exact: true }).click()
  await panel().getByText('Os ajustes mudaram depois deste vetor: vetorize de novo para aplicá-los.').waitFor()
  await panel().getByRole('button', { name: 'Fiel' }).click()
  await panel().getByText('Os ajustes mudaram', { exact: false }).waitFor({ state: 'detached' })

  await page().getByRole('button', { name: 'Exportar' }).click()
  const exportPanel = page().locator('.export-panel')
  // The panel opens on the vector while Vetorizar is open.
  assert.equal(await exportPanel.getByRole('radio', { name: 'SVG — arte vetorizada' }).isChecked(), true)
  await exportPanel.getByText('A arte em caminhos editáveis (curvas e cores sólidas), gerada em Vetorizar.').waitFor()
  await exportPanel.getByText('2 caminhos · 2 cores · 1 KB · 25 × 16,67 cm').waitFor()
  const [d] = await Promise.all([page().waitForEvent('download'), exportPanel.getByRole('button', { name: 'Baixar SVG vetorizado' }).click()])
  assert.equal(d.suggestedFilename(), 'Logo-da-Loja-vetorizado.svg')
  const path = join(dir, 'baixado.svg')
  await d.saveAs(path)
  const svg = readFileSync(path, 'utf8')
  assert.match(svg, /<svg[^>]* width="250mm" height="166\.67mm"/)
  assert.equal((svg.match(/<path /g) ?? []).length, 2)
  await page().getByText('SVG vetorizado baixado: 2 caminhos, 2 cores.').waitFor()
  // rsvg-convert reads it back: red in the disc's centre, blue in the block, nothing in a corner.
  const png = join(dir, 'lido.png')
  execFileSync('rsvg-convert', ['-w', '600', '-h', '400', '-o', png, path])
  const at = (x, y) => execFileSync('convert', [png, '-format', `%[pixel:p{${x},${y}}]`, 'info:'], { encoding: 'utf8' })
  assert.deepEqual([at(300, 200), at(90, 70), at(590, 390)], ['srgba(222,48,48,1)', 'srgba(28,66,102,1)', 'srgba(0,0,0,0)']) // the file's gamma 1/2.2 read colour-managed
  await page().keyboard.press('Escape')

  // A cancelled run changes nothing and shows no error.
  await panel().getByRole('button', { name: 'Vetorizar de novo' }).click()
  await panel().getByRole('button', { name: 'Cancelar' }).click()
  await page().getByText('Vetorização cancelada: nada foi alterado.').waitFor()
  await panel().getByRole('button', { name: 'Vetorizar de novo' }).waitFor()
  assert.equal(await panel().locator('.error-line').count(), 0)
  assert.match(await panel().locator('.vectorise-result dl').innerText(), /Caminhos\s+2\s+Cores\s+2/)

  // Single colour: the plan's note under the button, then one colour in the result and the editor.
  await panel().getByRole('button', { name: 'Cor única' }).click()
  await panel().getByText('Cor única: tudo o que não é fundo vira uma forma só, na cor escolhida.', { exact: false }).waitFor()
  assert.equal(await panel().getByText('Tipo de imagem').count(), 0)
  await panel().getByRole('button', { name: 'Vetorizar de novo' }).click()
  await page().getByText(/^Vetor pronto: \d+ caminhos?, 1 cores\./).waitFor({ timeout: 60_000 })
  await page().locator('.vector-counts').getByText('· 1 cores').waitFor()
  await panel().locator('.vectorise-advanced summary').click()
  await panel().locator('.vectorise-advanced').scrollIntoViewIfNeeded()
  await page().screenshot({ path: join(dir, 'ajustes.png') })
})

it('vectorises the applied crop by default, or the whole original at the larger print size', async () => {
  await openEmpty(page(), s.url)
  await openLogo('Recortar')
  const box = await page().locator('.crop-draft').boundingBox()
  await page().mouse.move(box.x + box.width, box.y + box.height)
  await page().mouse.down()
  await page().mouse.move(box.x + box.width / 2, box.y + box.height, { steps: 4 })
  await page().mouse.up()
  await page().locator('.action-status').getByText('Área selecionada: 300 × 400 px · 50% × 100%').waitFor()
  await page().getByRole('button', { name: '✓ Aplicar recorte' }).click()
  await page().locator('.rail-tool', { hasText: 'Vetorizar' }).click()

  const size = () => panel().locator('.vectorise-result dd').last().innerText()
  assert.equal(await panel().getByRole('radio', { name: 'Arte editada' }).isChecked(), true)
  await page().waitForFunction(() => !document.querySelector('.vectorise-panel button.primary')?.disabled)
  await panel().getByRole('button', { name: 'Vetorizar imagem' }).click()
  await panel().getByRole('heading', { name: 'Resultado pronto' }).waitFor({ timeout: 60_000 })
  assert.equal(await size(), '25,0 × 33,3 cm')

  await panel().getByRole('radio', { name: 'Arte original' }).check()
  await panel().getByText('Os ajustes mudaram depois deste vetor: vetorize de novo para aplicá-los.').waitFor()
  await page().waitForFunction(() => !document.querySelector('.vectorise-panel button.primary')?.disabled)
  await panel().getByRole('button', { name: 'Vetorizar de novo' }).click()
  await panel().getByText('Os ajustes mudaram', { exact: false }).waitFor({ state: 'detached' })
  assert.equal(await size(), '50,0 × 33,3 cm')
})

it('keeps the settings of each tab', async () => {
  await openEmpty(page(), s.url)
  await openLogo('Vetorizar')
  await panel().getByRole('button', { name: 'Cor única' }).click()
  await panel().getByRole('button', { name: 'Branco' }).click()

  await page().locator('.rail-tool', { hasText: 'Imagem' }).click()
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Abrir outra arte' }).click()])
  await chooser.setFiles(drawn('segunda.png'))
  await page().locator('.image-name').getByText('segunda.png').waitFor()
  await page().locator('.rail-tool', { hasText: 'Vetorizar' }).click()
  const pressed = (...names) => Promise.all(names.map((name) => panel().locator('button[aria-pressed="true"]', { hasText: name }).waitFor()))
  await pressed('Branco') // a new artwork starts from the last settings
  await panel().getByRole('button', { name: 'Cores da arte' }).click()
  await panel().getByRole('button', { name: 'Rápida' }).click()

  await page().locator('.tab', { hasText: 'Logo da Loja.png' }).click()
  await page().locator('.image-name').getByText('Logo da Loja.png').waitFor()
  await page().locator('.rail-tool', { hasText: 'Vetorizar' }).click()
  await pressed('Cor única', 'Branco')
  await page().keyboard.press('Control+s') // the logo's tab, in white single colour, as a saved project
  await page().getByText('Projeto salvo neste navegador (não vai para a nuvem).').waitFor()
  await page().locator('.tab', { hasText: 'segunda.png' }).click()
  await pressed('Cores da arte', 'Rápida')
  assert.equal(await panel().getByRole('button', { name: 'Cor única' }).getAttribute('aria-pressed'), 'false')

  // The saved project brings its own settings back, not the last tab's.
  await page().locator('.tab', { hasText: 'Logo da Loja.png' }).getByRole('button', { name: 'Fechar esta arte' }).click()
  await page().locator('.tab', { hasText: 'Logo da Loja.png' }).waitFor({ state: 'detached' })
  await page().getByRole('button', { name: 'Fechar esta arte' }).click()
  await page().getByRole('dialog').getByRole('button', { name: 'Remover imagem' }).click()
  await page().locator('.projects').getByText(/^Logo da Loja · /).click()
  await page().getByText('Projeto aberto.').first().waitFor()
  await page().locator('.rail-tool', { hasText: 'Vetorizar' }).click()
  await pressed('Cor única', 'Branco')
  assert.deepEqual(s.b.errors, [])
})

it('runs on the original read again when the plan works above the image shown', async () => {
  // What each run hands the vectorise worker: the size of its pixels.
  await page().addInitScript(() => {
    window.kpRunSizes = []
    const post = Worker.prototype.postMessage
    Worker.prototype.postMessage = function (m, ...rest) {
      if (m?.type === 'run' && 'planJson' in m) window.kpRunSizes.push([m.width, m.height])
      return post.call(this, m, ...rest)
    }
  })
  await openEmpty(page(), s.url)
  const vectoriseMono = async (name) => {
    await page().locator('.image-name').getByText(name).waitFor()
    await page().locator('.rail-tool', { hasText: 'Vetorizar' }).click()
    await panel().getByRole('button', { name: 'Cor única' }).click()
    await panel().getByText('Cor única: tudo o que não é fundo', { exact: false }).waitFor()
    await page().waitForFunction(() => !document.querySelector('.vectorise-panel button.primary')?.disabled)
    await panel().getByRole('button', { name: 'Vetorizar imagem' }).click()
    await panel().getByRole('heading', { name: 'Resultado pronto' }).waitFor({ timeout: 60_000 })
  }
  // 3000 × 2000 px, shown at 2048 × 1365: single colour works at 2400 px, which the file has.
  const big = join(dir, 'grande.png')
  execFileSync('convert', ['-size', '3000x2000', 'xc:white', '-fill', '#111', '-draw', 'circle 1500,1000 1500,300', big])
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(big)
  await vectoriseMono('grande.png')
  // An SVG of 400 × 200 is drawn again by the engine at the 2400 px of the plan.
  const svg = join(dir, 'marca.svg')
  writeFileSync(svg, '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200"><path d="M20 20h360v160H20z" fill="#1565c0"/></svg>')
  await page().locator('.rail-tool', { hasText: 'Imagem' }).click()
  const [again] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Abrir outra arte' }).click()])
  await again.setFiles(svg)
  await vectoriseMono('marca.svg')
  assert.deepEqual(await page().evaluate(() => window.kpRunSizes), [[2400, 1600], [2400, 1200]])
  assert.deepEqual(s.b.errors, [])
})
