// The export panel in Chromium: formats and their reasons, the print PNG's details and limits, the
// question about unapplied edits, and the file itself at its physical size with its DPI.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { dir } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)

/** 600 × 400: a red disc of radius 160 centred on a transparent field, and a blue block. ImageMagick
 *  tags the file gamma 1/2.2, which the colour-managed decoder brings to sRGB: #d33 reads 222, 48, 48. */
function artwork() {
  const path = join(dir, 'arte.png')
  execFileSync('convert', ['-size', '600x400', 'xc:none', '-fill', '#d33', '-draw', 'circle 300,200 300,40', '-fill', '#246', '-draw', 'rectangle 20,20 160,120', path])
  return path
}
const page = () => s.b.page
const panel = () => page().locator('.export-panel')
const status = () => page().locator('.action-status')

/** Runs the chosen format and returns the downloaded file's name and its ImageMagick reading. */
async function download(click) {
  const [d] = await Promise.all([page().waitForEvent('download'), click()])
  const path = join(dir, `baixado-${Date.now()}.png`)
  await d.saveAs(path)
  const [w, h] = execFileSync('identify', ['-format', '%w %h', path], { encoding: 'utf8' }).split(' ')
  const png = readFileSync(path)
  const at = png.indexOf('pHYs') // right after IHDR: pixels per metre in x and y, unit 1 (metre)
  const res = at === 37 ? `${png.readUInt32BE(at + 4)} ${png.readUInt32BE(at + 8)} ${png[at + 12]}` : 'sem pHYs após IHDR'
  const centre = execFileSync('convert', [path, '-format', `%[pixel:p{${Math.floor(w / 2)},${Math.floor(h / 2)}}]`, 'info:'], { encoding: 'utf8' })
  return { name: d.suggestedFilename(), w: +w, h: +h, res, centre }
}

it('exports the artwork at its print size and DPI, asks about unapplied edits and shows its limits', async () => {
  await page().goto(s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(artwork())
  await page().locator('.image-name').getByText('arte.png').waitFor()

  await page().getByRole('button', { name: 'Exportar' }).click()
  await panel().getByRole('heading', { name: 'Exportar arquivo' }).waitFor()
  await panel().getByText('Transparente, como a arte está (sem halftone), na resolução escolhida.').waitFor()
  await panel().getByText('SVG — retícula do halftone: Aplique um halftone para baixar o SVG da retícula.').waitFor()
  assert.equal(await panel().getByRole('radio', { name: 'SVG — retícula do halftone (indisponível)' }).isDisabled(), true)
  await panel().getByText('2953 × 1969 px · 300 DPI · 25 × 16,67 cm · fundo transparente').waitFor()
  await panel().getByText('A imagem original tem 600 px de largura; para 300 DPI nesta largura seriam necessários 2953 px.', { exact: false }).waitFor()

  // 600 DPI would exceed the 16-megapixel budget at this size: the file is written at 509 DPI.
  await panel().getByRole('radio', { name: '600 DPI' }).check()
  await panel().getByText('O navegador não gera 600 DPI neste tamanho: o PNG sairá a 509 DPI. Para tamanhos grandes, use um SVG.').waitFor()
  await panel().getByText('5010 × 3340 px · 509 DPI', { exact: false }).first().waitFor()
  await panel().getByRole('radio', { name: '150 DPI' }).check()
  await page().keyboard.press('Escape')
  await panel().waitFor({ state: 'detached' })

  // A crop draft of the left half, not applied: the export asks which state the file takes.
  await page().locator('.rail-tool', { hasText: 'Recortar' }).click()
  await status().getByText('Área selecionada: 600 × 400 px · 100% × 100%').waitFor() // the editor opens by itself
  const box = await page().locator('.crop-draft').boundingBox()
  await page().mouse.move(box.x + box.width, box.y + box.height)
  await page().mouse.down()
  await page().mouse.move(box.x + box.width / 2, box.y + box.height, { steps: 4 })
  await page().mouse.up()
  await status().getByText('Área selecionada: 300 × 400 px · 50% × 100%').waitFor()

  await page().getByRole('button', { name: 'Exportar' }).click()
  await panel().getByRole('button', { name: 'Baixar PNG' }).click()
  const ask = page().getByRole('dialog', { name: 'Há alterações não aplicadas.' })
  await ask.getByText('Em Recortar imagem há ajustes que ainda não foram aplicados.', { exact: false }).waitFor()
  const confirmed = await download(() => ask.getByRole('button', { name: 'Baixar última versão confirmada' }).click())
  assert.deepEqual(confirmed, { name: 'arte-25x16_67cm-150dpi.png', w: 1476, h: 984, res: '5906 5906 1', centre: 'srgba(222,48,48,1)' })
  await status().getByText('PNG transparente baixado: 1476 × 984 px a 150 DPI (25 × 16,67 cm).').waitFor()
  await page().locator('.crop-draft').waitFor() // the draft is still there, unapplied
  await page().keyboard.press('Escape') // closes the panel only, not the crop editor under it
  await panel().waitFor({ state: 'detached' })
  await status().getByText('Área selecionada: 300 × 400 px · 50% × 100%').waitFor()

  await page().getByRole('button', { name: 'Exportar' }).click()
  await panel().getByRole('button', { name: 'Baixar PNG' }).click()
  const applied = await download(() => ask.getByRole('button', { name: 'Aplicar alteração e baixar' }).click())
  // The left half at the same 25 cm width: twice as tall; its centre is the disc's left part.
  // (The dragged edge lands within a screen pixel of the half: the height may differ by a pixel.)
  assert.deepEqual({ ...applied, h: Math.abs(applied.h - 1969) <= 1 }, { name: 'arte-25x33_33cm-150dpi.png', w: 1476, h: true, res: '5906 5906 1', centre: 'srgba(222,48,48,1)' })
  await status().getByText(`PNG transparente baixado: 1476 × ${applied.h} px a 150 DPI (25 × 33,33 cm).`).waitFor()
  assert.equal(await page().locator('.crop-draft').count(), 0)
  assert.deepEqual(s.b.errors, [])
})
