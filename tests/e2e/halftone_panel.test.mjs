// The Halftone panel in Chromium, driven as a user drives it: a preset, a slider, the preview
// following, apply, and the print PNG read back; the print size entry of the menu; the PNG
// resolution picked by hand against the quality levels; withdrawing the halftone.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { dir } from './support/fixtures.mjs'
import { startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)
const page = () => s.b.page
const panel = () => page().locator('.ht-panel')
const status = () => page().locator('.action-status')
const live = () => page().evaluate(() => window.kp.live())

async function openSampleInHalftone() {
  await openEmpty(page(), s.url)
  await page().getByRole('button', { name: 'Usar imagem de exemplo' }).first().click()
  await page().locator('.image-name').waitFor()
  await page().locator('.rail-tool', { hasText: 'Halftone' }).click()
  await panel().waitFor()
}

/** The stage once the preview has caught up with the settings. */
async function settledStage() {
  await page().waitForFunction(() => !document.querySelector('.status-bar')?.textContent?.includes('Atualizando os pontos…'))
  await page().waitForTimeout(300)
  return page().locator('.stage').screenshot()
}

it('makes a halftone from a preset and a slider, applies it and exports the print PNG', async () => {
  await openSampleInHalftone()
  await panel().getByText('(0,73 mm entre pontos)', { exact: false }).waitFor()
  await panel().getByLabel('Preset').selectOption({ label: 'Halftone monocromático' })
  await panel().getByText('Uma cor só (branca por padrão), pontos de tamanho variável — o halftone clássico.').waitFor()
  assert.equal((await live()).processing, 'mono')
  const before = await settledStage()

  await panel().getByRole('tab', { name: 'Pontos e tamanho' }).click()
  await panel().getByRole('slider', { name: 'Linhatura (LPI)' }).fill('15')
  await panel().getByText('15 LPI', { exact: true }).waitFor()
  await panel().getByText('Personalizado: você ajustou a linhatura, o ponto mínimo ou a nitidez.').waitFor()
  await panel().getByRole('tab', { name: 'Cor e intensidade' }).click()
  // Changing a preset value leaves the preset: the selector reads "Personalizado".
  await panel().getByText('Personalizado: você mudou algum ajuste de um preset.', { exact: false }).waitFor()
  assert.equal(await panel().getByLabel('Preset').inputValue(), '')
  const after = await settledStage()
  assert.notDeepEqual(after, before, 'the preview follows the ruling')
  // The action bar counts the dots of the plan on screen and gives its smallest dot.
  const stat = (key) => page().locator('.stat:visible').filter({ hasText: new RegExp(`^${key}\\s`) }).first().innerText()
  assert.match(await stat('Pontos'), /^Pontos\s+\d{1,3}(\.\d{3})*$/)
  assert.match(await stat('Menor ponto'), /^Menor ponto\s+\d+(,\d{1,2})? mm$/)

  await panel().getByRole('tab', { name: 'Pontos e tamanho' }).click()
  await panel().getByLabel('Largura da arte (cm)').fill('12')
  await panel().getByLabel('Largura da arte (cm)').press('Enter')
  await panel().getByText('× 12 cm').waitFor()
  await page().getByRole('button', { name: 'Aplicar halftone' }).click()
  await status().getByText('Halftone aplicado ao trabalho.').waitFor()
  await panel().locator('.ht-applied', { hasText: 'Halftone aplicado ao trabalho' }).waitFor()
  const ht = (await page().evaluate(() => window.kp.committed())).ht
  assert.deepEqual([ht.applied, ht.cfg.processing, ht.cfg.lpi, ht.cfg.widthCm], [true, 'mono', 15, 12])

  await page().getByRole('button', { name: 'Exportar' }).click()
  const [d] = await Promise.all([page().waitForEvent('download'), page().locator('.export-panel').getByRole('button', { name: 'Baixar PNG' }).click()])
  const path = join(dir, d.suggestedFilename())
  await d.saveAs(path)
  const png = readFileSync(path)
  assert.equal(d.suggestedFilename(), 'halftone-12x12cm-300dpi.png')
  // 12 cm at 300 DPI: 1417 px square; pHYs right after IHDR, 11811 pixels per metre.
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20), png.toString('latin1', 37, 41), png.readUInt32BE(41), png.readUInt32BE(45)], [1417, 1417, 'pHYs', 11811, 11811])
  await page().keyboard.press('Escape')

  await panel().getByRole('button', { name: 'Não usar halftone' }).click()
  await status().getByText('Halftone retirado do trabalho: a imagem segue sem pontos.').waitFor()
  assert.equal((await page().evaluate(() => window.kp.committed())).ht?.applied ?? false, false)
  assert.deepEqual(s.b.errors, [])
})

it('lands the print size entry on the width, and keeps a resolution picked by hand until defaults are restored', async () => {
  await openSampleInHalftone()
  await page().locator('.menu-top', { hasText: 'Imagem' }).click()
  await page().getByText('Tamanho de impressão e resolução…').click()
  await page().waitForFunction(() => document.activeElement?.closest('[data-section="tamanho"]') && document.activeElement.getAttribute('type') === 'number')

  const dpiOf = async () => (await live()).dpi
  await panel().getByRole('button', { name: 'Alta definição' }).click()
  assert.equal(await dpiOf(), 600) // the level's resolution
  await panel().getByRole('button', { name: '300 DPI' }).click()
  await panel().getByRole('button', { name: 'Detalhado' }).click()
  await panel().getByRole('button', { name: 'Alta definição' }).click()
  assert.deepEqual([(await live()).lpi, await dpiOf()], [70, 300]) // chosen by hand: kept

  await panel().locator('.ht-advanced summary').click()
  // The histogram of the plan on screen: three zones and 64 bars.
  await page().waitForFunction(() => document.querySelectorAll('.ht-levels svg rect').length === 67)
  await panel().getByRole('button', { name: 'Restaurar ajustes padrão' }).click()
  assert.equal(await panel().getByRole('button', { name: 'Restaurar ajustes padrão' }).isDisabled(), true)
  await panel().getByRole('button', { name: 'Alta definição' }).click()
  assert.equal(await dpiOf(), 600)

  // The levels: moving the black point above the white point moves the white point.
  await panel().getByRole('slider', { name: 'Ponto de preto' }).fill('200')
  assert.deepEqual([(await live()).levelBlack, (await live()).levelWhite], [200, 201])
  await panel().getByRole('img', { name: 'Histograma dos tons. Remove até 200, retícula entre 200 e 201, sólido a partir de 201.' }).waitFor()
  assert.deepEqual(s.b.errors, [])
})
