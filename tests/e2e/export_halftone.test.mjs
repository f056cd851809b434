// Exports of an applied halftone in Chromium. No halftone panel exists to drive yet: the test-only
// page sets the live settings (as the panel will) and the action bar applies them.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { dir, drawn } from './support/fixtures.mjs'
import { startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)
const page = () => s.b.page
const panel = () => page().locator('.export-panel')
const status = () => page().locator('.action-status')

async function downloaded(click) {
  const [d] = await Promise.all([page().waitForEvent('download'), click()])
  const path = join(dir, d.suggestedFilename())
  await d.saveAs(path)
  return { name: d.suggestedFilename(), bytes: readFileSync(path) }
}

it('writes the dots of an applied halftone as SVG and as a print PNG; an unapplied preview asks first', async () => {
  await page().goto(s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(drawn('logo.png')) // 300 × 200
  await page().locator('.image-name', { hasText: 'logo.png' }).waitFor()
  await page().locator('.rail-tool', { hasText: 'Halftone' }).click()
  await page().evaluate(() => window.kp.setLive({ processing: 'mono', inkColor: '#112233', lpi: 20, widthCm: 12 }))

  // The halftone is not applied yet: the file may take it ("Aplicar alteração e baixar").
  await page().getByRole('button', { name: 'Exportar' }).click()
  await panel().getByText('SVG — retícula do halftone: Aplique um halftone para baixar o SVG da retícula.').waitFor()
  await panel().getByRole('button', { name: 'Baixar PNG' }).click()
  const ask = page().getByRole('dialog', { name: 'Há alterações não aplicadas.' })
  const png = await downloaded(() => ask.getByRole('button', { name: 'Aplicar alteração e baixar' }).click())
  assert.equal(png.name, 'halftone-12x8cm-300dpi.png')
  assert.deepEqual([png.bytes.readUInt32BE(16), png.bytes.readUInt32BE(20), png.bytes.toString('latin1', 37, 41), png.bytes.readUInt32BE(41)], [1417, 945, 'pHYs', 11811])
  await status().getByText('PNG transparente baixado: 1417 × 945 px a 300 DPI (12 × 8 cm).').waitFor()
  assert.equal((await page().evaluate(() => window.kp.committed())).ht.applied, true)

  await panel().getByText(/^Aplicado · \d{1,3}(\.\d{3})* pontos$/).waitFor()

  // Applied: the SVG of the dots is offered, and written in centimetres with the one ink.
  await panel().getByRole('radio', { name: 'SVG — retícula do halftone', exact: true }).check()
  await panel().getByText('12 × 8 cm · fundo transparente · SVG vetorial: cada ponto é uma curva.').waitFor()
  const svg = await downloaded(() => panel().getByRole('button', { name: 'Baixar SVG da retícula' }).click())
  assert.equal(svg.name, 'halftone-12x8cm.svg')
  const text = svg.bytes.toString('utf8')
  assert.match(text, /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="12cm" height="8cm" viewBox="0 0 1200 800"><title>[^<]+<\/title><path fill="#112233" d="M[^"]+"\/><\/svg>$/)
  await status().getByText(/^SVG da retícula baixado \(12 × 8 cm, fundo transparente\)\. /).waitFor()
  assert.deepEqual(s.b.errors, [])
})
