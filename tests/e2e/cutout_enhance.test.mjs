// "Remover fundo" in Chromium, beyond the cut itself: "Melhorar imagem" computes its denoised picture
// while the editor stays free ("Melhorando…", cancelled with its own "Cancelar"), compares the
// original with it beside a divider, a colour removal is picked from and rendered on the enhanced
// picture, the header's "Comparar" and "Arte" switch the tool's own views, and "Sobre a IA" names the
// models with their licences.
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
const header = () => page().locator('.view-switch')
const enhance = () => panel().locator('details', { hasText: 'Melhorar imagem' })
const undoTitle = () => bar().getByRole('button', { name: 'Desfazer' }).getAttribute('title')
const shownView = () => bar().getByRole('combobox', { name: 'Visualização' }).inputValue()

/** A grey 2400 × 1800 picture with strong grain: large enough that its denoising takes a while. */
function grainy() {
  const path = join(dir, 'Foto Granulada.png')
  execFileSync('convert', ['-size', '2400x1800', 'xc:#808080', '-attenuate', '0.8', '+noise', 'Gaussian', '-colorspace', 'sRGB', '-type', 'TrueColor', path])
  return path
}

/** Mean absolute step between neighbouring pixels of a band of the stage left and right of the
 *  divider: the grain left, what the right side shows right. */
function grainBesideDivider() {
  return page().evaluate(() => {
    const canvas = document.querySelector('.fundo-stage .zoom-canvas')
    const line = document.querySelector('.fundo-stage .compare-line').getBoundingClientRect()
    const box = canvas.getBoundingClientRect()
    const k = canvas.width / box.width
    const ctx = canvas.getContext('2d')
    const step = (x0) => {
      const d = ctx.getImageData(Math.round(x0 * k), Math.round((box.height * 0.3) * k), Math.round(80 * k), Math.round(80 * k)).data
      let sum = 0
      for (let i = 4; i < d.length; i += 4) sum += Math.abs(d[i] - d[i - 4])
      return sum / (d.length / 4)
    }
    const x = line.left - box.left
    return { left: step(x - 120), right: step(x + 40) }
  })
}

it('enhances the picture in its worker, cancels it, compares it with the original, and switches views from the header', async () => {
  await openEmpty(page(), s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Remover fundo' }).click()])
  await chooser.setFiles(grainy())
  await panel().getByText('Imagem original', { exact: false }).or(panel().getByRole('button', { name: 'Remover fundo' })).first().waitFor()

  // Turned on, the denoising runs: "Melhorando…" with its own cancel, which takes the enhancement away.
  await enhance().locator('summary').click()
  await enhance().getByText('opcional').waitFor()
  await enhance().getByRole('checkbox', { name: 'Usar a imagem melhorada' }).check()
  const computing = enhance().locator('.fundo-progress', { hasText: 'Melhorando… (o editor continua livre)' })
  await computing.waitFor()
  await page().screenshot({ path: join(dir, 'fundo-melhorando.png') })
  assert.equal(await undoTitle(), 'Desfazer: Melhorar imagem')
  await computing.getByRole('button', { name: 'Cancelar' }).click()
  await panel().getByText('Melhoria cancelada: a imagem continua sem ela.').waitFor()
  await computing.waitFor({ state: 'detached' })
  assert.equal(await undoTitle(), 'Desfazer: Cancelar a melhoria')
  assert.equal(await enhance().getByRole('checkbox', { name: 'Usar a imagem melhorada' }).isChecked(), false)
  await enhance().getByText('opcional').waitFor()

  // On again, to the end: the enhanced picture is in use in the tool and compared with the original.
  await enhance().getByRole('checkbox', { name: 'Usar a imagem melhorada' }).check()
  await computing.waitFor()
  await computing.waitFor({ state: 'detached' })
  await panel().getByText('Imagem melhorada (sem remoção de fundo)').waitFor()
  await enhance().getByText('em uso').waitFor()
  await enhance().getByRole('button', { name: 'Comparar Original × Melhorada' }).click()
  assert.equal(await shownView(), 'enhanced')
  const stage = page().locator('.fundo-stage')
  assert.deepEqual(await stage.locator('.compare-label').allTextContents(), ['Original', 'Melhorada'])
  // at 3× the picture's own pixels show, not the averaging of a reduced view
  await stage.locator('.zoom-toolbar').getByRole('button', { name: '3×' }).click()
  await page().waitForTimeout(400) // the viewer's high-quality frame after the zoom
  await page().screenshot({ path: join(dir, 'fundo-original-melhorada.png') })
  const grain = await grainBesideDivider()
  assert.ok(grain.right < grain.left * 0.6, `grain left ${grain.left}, right ${grain.right}`)

  // The header's "Arte" returns to "Resultado"; its "Comparar" is the tool's own comparison.
  await header().getByRole('button', { name: 'Arte' }).click()
  assert.equal(await shownView(), 'result')
  await header().getByRole('button', { name: 'Comparar' }).click()
  assert.equal(await shownView(), 'compare')
  assert.equal(await header().getByRole('button', { name: 'Comparar' }).getAttribute('aria-pressed'), 'true')
  assert.deepEqual(await stage.locator('.compare-label').allTextContents(), ['Original', 'Resultado'])
  await page().screenshot({ path: join(dir, 'fundo-comparar.png') })
  await bar().getByRole('combobox', { name: 'Visualização' }).selectOption('shirt')
  assert.equal(await header().getByRole('button', { name: 'Arte' }).getAttribute('aria-pressed'), 'true')
  await header().getByRole('button', { name: 'Arte' }).click()
  assert.equal(await shownView(), 'result')

  // A colour removal on the enhanced picture: picked from it and rendered on it.
  await panel().getByRole('button', { name: 'Por cor' }).click()
  await panel().locator('.fundo-colour').getByRole('button', { name: 'Selecionar cor' }).click()
  const box = await page().locator('.fundo-stage .zoom-canvas').boundingBox()
  await page().mouse.click(box.x + box.width / 2, box.y + box.height / 3)
  await panel().getByText(/^Cor #[0-9a-f]{6} selecionada\./).waitFor()
  await panel().locator('.fundo-colour').getByRole('button', { name: 'Remover fundo' }).click()
  await panel().getByText(/^Fundo removido · [1-9]\d*% da imagem saiu · melhorada$/).waitFor()
  await page().screenshot({ path: join(dir, 'fundo-melhorada-removida.png') })

  // "Sobre a IA": the models the automatic removal runs, with the licences of their weights.
  const advanced = panel().locator('details', { hasText: 'Ajustes avançados' })
  await advanced.locator('summary').click()
  await advanced.getByText('Modelos de IA: ISNet fp16 (licença MIT), ISNet int8 (licença MIT).').waitFor()
  await advanced.getByText('Modelos de IA', { exact: false }).scrollIntoViewIfNeeded()
  await page().screenshot({ path: join(dir, 'fundo-sobre-ia.png') })
  console.log(`screenshots in ${dir}`)
})
