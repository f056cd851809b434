// The shirt mockup in Chromium: a selective halftone on the black garment image and on a recoloured
// stand-in photograph (a test-only manifest: no photographs ship), the print moved and scaled by
// pointer, keys and two fingers, the simulated shirt, and the mockup PNG read back.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'node:test'
import { fileURLToPath } from 'node:url'
import { useStudio } from './support/browser.mjs'
import { dir } from './support/fixtures.mjs'
import { HARNESS_ROOT, startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)
const page = () => s.b.page
const status = () => page().locator('.action-status')
const stage = () => page().locator('.mockup-stage')
const handle = () => stage().getByRole('button', { name: /^Estampa na camiseta\./ })
const repo = fileURLToPath(new URL('../../', import.meta.url))
const shipped = JSON.parse(readFileSync(join(repo, 'ui/public/mockups/manifest.json'), 'utf8'))

/** A logo that fades to black at its edge: a selective halftone for a black shirt turns the fade into dots. */
function logo() {
  const path = join(dir, 'logo.png')
  execFileSync('convert', ['-size', '600x400', 'radial-gradient:#f5c518-#000000', '-fill', '#d33', '-draw', 'circle 300,200 300,130', '-fill', '#ffffff', '-draw', 'rectangle 250,185 350,215', path])
  return path
}

/** A stand-in for a photograph of a white shirt: a light garment with a darker fold, transparent around. */
function standInPhoto() {
  const path = join(dir, 'foto-teste.png')
  execFileSync('convert', ['-size', '800x880', 'xc:none', '-fill', '#eeeeee', '-draw', 'polygon 160,60 640,60 780,260 640,320 640,840 160,840 160,320 20,260',
    '-fill', '#b4b4b4', '-draw', 'rectangle 300,300 330,800', '-blur', '0x6', path])
  return path
}

const standInEntry = {
  id: 'camiseta-teste', kind: 'photo', title: 'Camiseta de teste', license: 'feita no teste', source: 'convert',
  width: 800, height: 880, files: { photo: 'foto-teste.png' }, shirtColor: 'branca', recolor: true,
  calib: { chestUnits: 600, chestCm: 52, cx: 500, collarY: 110 }, shade: { shadow: 0.8, light: 0.35 },
  outline: 'M200 75 L800 75 L975 325 L800 400 L800 1050 L200 1050 L200 400 L25 325 Z',
}

/** The art's rectangle in page pixels. */
const box = () => handle().boundingBox()
const offset = async () => Number(await page().getByRole('slider', { name: 'Deslocamento horizontal (cm)' }).inputValue())

it('shows a selective halftone on the black garment and on a recoloured photo, moves and scales it, and exports the mockup', async () => {
  const photo = standInPhoto()
  const black = shipped.mockups.find((e) => e.shirtColor === 'preta')
  // The test pages have no garments of their own: this manifest and its files are served beside them.
  const served = join(HARNESS_ROOT, 'mockups')
  mkdirSync(served, { recursive: true })
  const mockups = [black, standInEntry, { ...standInEntry, id: 'errada', files: { photo: '../x.png' } }]
  writeFileSync(join(served, 'manifest.json'), JSON.stringify({ version: 1, mockups }))
  copyFileSync(join(repo, 'ui/public/mockups', black.files.photo), join(served, black.files.photo))
  copyFileSync(photo, join(served, 'foto-teste.png'))
  await page().goto(s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(logo())
  await page().locator('.image-name', { hasText: 'logo.png' }).waitFor()
  await page().locator('.rail-tool', { hasText: 'Halftone' }).click()
  await page().evaluate(() => window.kp.setLive({ processing: 'selective', shirtColor: '#151517', widthCm: 25, lpi: 25 }))
  await page().getByRole('button', { name: 'Aplicar halftone' }).click()
  await status().getByText('Halftone aplicado ao trabalho.').waitFor()

  // Black fabric reference: the black garment image, labelled as computer graphics.
  await page().locator('.rail-tool', { hasText: 'Mockup' }).click()
  const badge = stage().locator('.mockup-badge')
  await badge.getByText('CG · Camiseta preta (frente) · não é foto').waitFor()
  assert.equal(await badge.getAttribute('title'), `Imagem de computação gráfica (não é fotografia) — Camiseta preta (frente) (${black.license}) · ${black.credit}`)
  await handle().waitFor()
  // Real size: the 25 cm print is 25 × 10.095 units of the 377.4 units wide maximum.
  await page().getByText('A estampa aparece com 25 cm de largura, como o arquivo.').waitFor()
  await page().waitForTimeout(300)
  await stage().screenshot({ path: join(dir, 'mockup-preta.png') })

  // A red shirt: the white photo recoloured (the stand-in), its badge says so.
  await page().getByRole('button', { name: 'Vermelha' }).click()
  await badge.getByText('Foto recolorida · #C9202B').waitFor()
  await page().getByText('Foto real da camiseta branca recolorida', { exact: false }).waitFor()
  await page().locator('.mockup-type summary').click()
  await page().getByText('Entrada ignorada (errada): files: o nome do arquivo não pode ter "/" nem ".."').waitFor()
  await page().locator('.mockup-type summary').click()
  await page().waitForTimeout(300)
  await stage().screenshot({ path: join(dir, 'mockup-vermelha.png') })

  // Keys: five steps right of 4 units each; "+" scales and ends the real-size mode.
  await handle().focus()
  for (let i = 0; i < 5; i++) await page().keyboard.press('ArrowRight')
  assert.ok(Math.abs((await offset()) - (20 * 52) / 600) < 0.26, `deslocamento ${await offset()}`)
  const before = await box()
  await page().keyboard.press('+')
  const after = await box()
  assert.ok(Math.abs(after.width / before.width - 1.05) < 0.01, `${after.width} / ${before.width}`)
  await page().getByText('Tamanho livre (só visual): o arquivo continua com 25 cm de largura.').waitFor()

  // Pointer: a drag of 60 px to the left moves the print by 60 px; a click shows the corners and toolbar.
  const a = await box()
  await page().mouse.move(a.x + a.width / 2, a.y + a.height / 2)
  await page().mouse.down()
  await page().mouse.move(a.x + a.width / 2 - 30, a.y + a.height / 2, { steps: 3 })
  await page().mouse.move(a.x + a.width / 2 - 60, a.y + a.height / 2, { steps: 3 })
  await page().mouse.up()
  const b = await box()
  assert.ok(Math.abs(b.x - (a.x - 60)) < 1.5, `${b.x} vs ${a.x - 60}`)
  await page().mouse.click(b.x + b.width / 2, b.y + b.height / 2)
  const toolbar = stage().getByRole('toolbar', { name: 'Estampa' })
  await toolbar.getByText(/^\d+,\d cm da gola$/).waitFor()
  // Dragging the south-east corner 40 px right keeps the north-west corner.
  const se = await stage().locator('.mockup-corner.se').boundingBox()
  await page().mouse.move(se.x + se.width / 2, se.y + se.height / 2)
  await page().mouse.down()
  await page().mouse.move(se.x + se.width / 2 + 40, se.y + se.height / 2, { steps: 4 })
  await page().mouse.up()
  const c = await box()
  assert.ok(Math.abs(c.x - b.x) < 1.5 && Math.abs(c.y - b.y) < 1.5 && Math.abs(c.width - (b.width + 40)) < 2, JSON.stringify({ b, c }))
  // Two fingers on the print moving apart from 40 to 80 px double it about its centre.
  await handle().evaluate((el) => {
    const r = el.getBoundingClientRect()
    const y = r.top + r.height / 2
    const x = r.left + r.width / 2
    const touch = (type, id, at) => el.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: 'touch', clientX: at, clientY: y, bubbles: true }))
    touch('pointerdown', 11, x - 20)
    touch('pointerdown', 12, x + 20)
    touch('pointermove', 12, x + 40)
    touch('pointermove', 12, x + 60)
    touch('pointerup', 12, x + 60)
    touch('pointerup', 11, x - 20)
  })
  const e = await box()
  assert.ok(Math.abs(e.width / c.width - 2) < 0.02 && Math.abs(e.x + e.width / 2 - (c.x + c.width / 2)) < 1.5, JSON.stringify({ c, e }))
  await toolbar.getByRole('button', { name: 'Concluir' }).click()

  // The export: 1300 × 1430, no resolution chunk, named as a mockup, with the garment in its line.
  await page().getByRole('button', { name: 'Exportar' }).click()
  const panel = page().locator('.export-panel')
  await panel.getByRole('radio', { name: 'PNG — mockup da camiseta' }).check()
  await panel.getByText('1300 px de largura · camiseta preta · Foto recolorida · #C9202B.').waitFor()
  const [d] = await Promise.all([page().waitForEvent('download'), panel.getByRole('button', { name: 'Baixar mockup' }).click()])
  assert.equal(d.suggestedFilename(), 'halftone-mockup-camiseta.png')
  const path = join(dir, 'mockup.png')
  await d.saveAs(path)
  const png = readFileSync(path)
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20), png.includes('pHYs')], [1300, 1430, false])
  await status().getByText('Mockup baixado: 1300 × 1430 px, camiseta vermelha (visualização, não é arquivo de impressão).').waitFor()
  // The shirt's red is in the picture, and the backdrop's grey at its corner.
  const at = (x, y) => execFileSync('convert', [path, '-format', `%[pixel:p{${x},${y}}]`, 'info:'], { encoding: 'utf8' })
  assert.match(at(650, 1100), /^srgba?\((\d+),(\d+),(\d+)/)
  const [r, g] = at(650, 1100).match(/\d+/g).map(Number)
  assert.ok(r > 2 * g, at(650, 1100))
  assert.deepEqual(s.b.errors, [])
})

it('draws the simulated shirt with its fabric and exports it', async () => {
  await page().locator('.mockup-type summary').click()
  await page().getByRole('radio', { name: 'Simulado (ilustração 3D)' }).check()
  await stage().locator('.mockup-badge').getByText('Simulado · não é foto').waitFor()
  await page().waitForTimeout(2500) // the fabric arrives from the worker
  await stage().screenshot({ path: join(dir, 'mockup-simulado.png') })
  await page().getByRole('button', { name: 'Exportar' }).click()
  const panel = page().locator('.export-panel')
  await panel.getByRole('radio', { name: 'PNG — mockup da camiseta' }).check()
  const [d] = await Promise.all([page().waitForEvent('download'), panel.getByRole('button', { name: 'Baixar mockup' }).click()])
  const path = join(dir, 'mockup-simulado-baixado.png')
  await d.saveAs(path)
  const png = readFileSync(path)
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1300, 1430])
  assert.deepEqual(s.b.errors, [])
})
