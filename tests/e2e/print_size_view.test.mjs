// The print as the studio shows it, in Chromium: the print size and effective DPI stay in view in the
// image panel and the action bar, and after a crop the scale bar's "Janela" measures the print (the
// region at the print width), not the uncropped picture at that width.
import assert from 'node:assert/strict'
import { it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { drawn } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const page = () => s.b.page
const rail = (label) => page().locator('.rail-tool', { hasText: label })

/** The width in cm of the scale bar's "Janela: {w} × {h} cm". */
async function windowWidthCm() {
  const text = await page().locator('.scale-bar-window').first().textContent()
  return Number(/Janela: ([\d,]+) ×/.exec(text)[1].replace(',', '.'))
}

it('keeps the print size and effective DPI in view and measures the cropped print', async () => {
  await openEmpty(page(), s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(drawn('arte-600.png', '600x400'))
  await page().locator('.image-name').getByText('arte-600.png').waitFor()
  // 600 px over 25 cm: 61 DPI, in the image panel and in the action bar.
  await page().locator('.image-panel .print-size').getByText('25 × 16,67 cm · 61 DPI efetivos').waitFor()
  // On one line in the narrow panel, nothing cut off.
  const line = await page().locator('.image-panel .print-size').evaluate((e) => ({
    lines: e.getBoundingClientRect().height / parseFloat(getComputedStyle(e).lineHeight), cut: e.scrollWidth > e.clientWidth,
  }))
  assert.deepEqual([Math.round(line.lines), line.cut], [1, false])
  await page().locator('.action-bar .stats').getByText('Resolução 61 DPI efetivos').waitFor()
  const whole = await windowWidthCm()

  // The left half: the same 25 cm print now holds 300 px, and the whole picture is 50 cm at that scale.
  await rail('Recortar').click()
  const draft = page().locator('.crop-draft')
  const box = await draft.boundingBox()
  await page().mouse.move(box.x + box.width, box.y + box.height)
  await page().mouse.down()
  await page().mouse.move(box.x + box.width / 2, box.y + box.height, { steps: 4 })
  await page().mouse.up()
  await page().getByRole('button', { name: '✓ Aplicar recorte' }).click()
  await page().locator('.action-status').getByText('Recorte aplicado.').waitFor()
  await rail('Imagem').click()
  await page().locator('.image-panel .print-size').getByText(/^25 × 33,\d+ cm · 30 DPI efetivos$/).waitFor()
  await page().locator('.action-bar .stats').getByText('Resolução 30 DPI efetivos').waitFor()
  const cropped = await windowWidthCm()
  assert.ok(Math.abs(cropped / whole - 2) < 0.05, `Janela ${whole} cm, then ${cropped} cm`)
  assert.deepEqual(s.b.errors, [])
})

it("the check's size fix lands on the print size controls with the width typed in the check", async () => {
  // The cropped 300 px at 25 cm is far below 150 DPI: the check's resolution finding offers its fix.
  await page().locator('.image-panel').getByRole('button', { name: 'KolmiCheck' }).click()
  const check = page().getByRole('dialog', { name: 'KolmiCheck — pré-impressão' })
  await check.getByLabel('Largura de impressão (cm)').fill('8')
  await check.getByRole('button', { name: 'Analisar de novo' }).click()
  await check.getByRole('button', { name: 'Ajustar o tamanho de impressão' }).click()
  const width = page().getByRole('spinbutton', { name: /Largura da arte/ })
  await width.waitFor()
  assert.equal(await width.inputValue(), '8')
  assert.equal(await width.evaluate((el) => el === document.activeElement), true)
  // with the halftone's figures the statistics sit in the strip above the action bar
  await page().locator('.stats:visible').getByText('Resolução 95 DPI efetivos').waitFor()
  assert.deepEqual(s.b.errors, [])
})
