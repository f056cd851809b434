// The crop tool and KolmiCheck in Chromium: the editor's flow and notices, the current image re-read
// from the original file for a crop, and the check dialog listing findings on a photo.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { crc32, deflateSync } from 'node:zlib'
import { describe, it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { dir, writeFixture } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)

const page = () => s.b.page
const status = () => page().locator('.action-status')
const rail = (label) => page().locator('.rail-tool', { hasText: label })
const draft = () => page().locator('.crop-draft')
const panel = () => page().locator('.crop-panel')

/** A 6000 × 4000 PNG of horizontal gradient bands, written directly (rows repeat through the
 *  Up filter, so it is small and quick to make and to decode). */
function bigPhoto() {
  const [w, h] = [6000, 4000]
  const raw = Buffer.alloc((w * 3 + 1) * h)
  for (let y = 0; y < h; y++) {
    const row = y * (w * 3 + 1)
    if (y % 500) {
      raw[row] = 2 // Up: the same pixels as the row above
      continue
    }
    for (let x = 0; x < w; x++) raw.set([(x * 255) / w, y / 16, 255 - (x * 255) / w], row + 1 + x * 3)
  }
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data])
    const len = Buffer.alloc(4)
    len.writeUInt32BE(data.length)
    const crc = Buffer.alloc(4)
    crc.writeUInt32BE(crc32(body) >>> 0)
    return Buffer.concat([len, body, crc])
  }
  const ihdr = Buffer.alloc(13)
  ihdr.writeUInt32BE(w, 0)
  ihdr.writeUInt32BE(h, 4)
  ihdr.set([8, 2, 0, 0, 0], 8) // 8-bit RGB
  const png = Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw, { level: 1 })), chunk('IEND', Buffer.alloc(0))])
  return writeFixture('grande.png', png)
}

async function open(path, name) {
    const img = page().locator('.image-panel')
  const button = img.getByRole('button', { name: /^(Enviar imagem|Abrir outra arte)$/ })
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), button.click()])
  await chooser.setFiles(path)
  await img.locator('.image-name', { hasText: name }).waitFor()
}

async function menu(top, entry) {
  await page().getByRole('menubar').getByRole('menuitem', { name: top, exact: true }).click()
  await page().getByRole('menu', { name: top }).getByText(entry, { exact: true }).click()
}

describe('crop tool', () => {
  it('edits, cancels, applies, re-reads the region from the file and applies a whole-image draft as no crop', async () => {
    await page().goto(s.url)
    await open(bigPhoto(), 'grande.png')
    // The editor opens by itself on the whole image, once per loaded image.
    await rail('Recortar').click()
    await status().getByText('Área selecionada: 6000 × 4000 px · 100% × 100%').waitFor()
    await page().keyboard.press('Escape') // from anywhere in the studio while the editor is open
    await status().getByText('Recorte cancelado: nada foi alterado.').waitFor()
    await rail('Imagem').click()
    await rail('Recortar').click()
    await panel().getByText('Sem recorte: a imagem inteira será usada.').waitFor()
    assert.equal(await draft().count(), 0)

    // Half the width and height with the south-east handle, then a quarter to the right and down.
    await panel().getByRole('button', { name: 'Recortar imagem' }).click()
    const box = await draft().boundingBox()
    await page().mouse.move(box.x + box.width, box.y + box.height)
    await page().mouse.down()
    await page().mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 4 })
    await page().mouse.up()
    await draft().focus()
    for (let i = 0; i < 5; i++) await page().keyboard.press('Shift+ArrowRight')
    for (let i = 0; i < 5; i++) await page().keyboard.press('Shift+ArrowDown')
    await status().getByText('Área selecionada: 3000 × 2000 px · 50% × 50%').waitFor()
    await page().getByRole('button', { name: '✓ Aplicar recorte' }).click()
    await status().getByText('Recorte aplicado.').waitFor()
    await panel().getByText('3000 × 2000 px do arquivo original (50% da largura × 50% da altura). Halftone, camiseta e exportações usam só essa região.').waitFor()

    // "Cancelar" after moving leaves the committed frame.
    await panel().getByRole('button', { name: 'Ajustar recorte' }).click()
    await draft().focus()
    await page().keyboard.press('Shift+ArrowLeft')
    await page().keyboard.press('Alt+ArrowRight')
    await status().getByText('Área selecionada: 3060 × 2000 px · 51% × 50%').waitFor()
    await page().getByRole('button', { name: 'Cancelar' }).click()
    await status().getByText('Recorte cancelado: nada foi alterado.').waitFor()
    await panel().getByText('3000 × 2000 px do arquivo original (50% da largura × 50% da altura).', { exact: false }).waitFor()
    assert.equal(await draft().count(), 0)

    // The current image is the region re-read from the file: 2048 px wide, not the working
    // raster's 1024. At 1000 cm the check reports the millimetres per analysed pixel.
    await menu('Ferramentas', 'KolmiCheck (pré-impressão)…')
    const dialog = page().getByRole('dialog')
    await dialog.getByText('grande.png · análise local, nada é enviado. Estimativas: não garantem o resultado da impressão.').waitFor()
    await dialog.getByLabel('Largura de impressão (cm)').fill('1000')
    await dialog.getByRole('button', { name: 'Analisar de novo' }).click()
    await dialog.getByText('cada pixel vale 4,88 mm', { exact: false }).waitFor()
    await page().keyboard.press('Escape')
    assert.equal(await dialog.count(), 0)

    // A whole-image draft applied through the tool flow commits no crop, with the model's notice.
    await panel().getByRole('button', { name: 'Ajustar recorte' }).click()
    await panel().getByRole('button', { name: 'Usar a imagem inteira' }).click()
    await rail('Imagem').click()
    await page().getByRole('dialog').getByRole('button', { name: 'Aplicar e continuar' }).click()
    await status().getByText('Sem recorte: a imagem inteira segue no trabalho.').waitFor()
    await page().locator('.status-bar').getByText('6000 × 4000 px').waitFor()
    assert.deepEqual(s.b.errors, [])
  })
})

describe('KolmiCheck', () => {
  it('lists findings on a photo and sends a fix to its tool', async () => {
    const photo = join(dir, 'foto.png')
    execFileSync('convert', ['-size', '1200x800', '-seed', '7', 'plasma:', photo])
    await open(photo, 'foto.png')
    await page().locator('.image-panel').getByRole('button', { name: 'KolmiCheck' }).click()
    const dialog = page().getByRole('dialog')
    await dialog.getByRole('heading', { name: 'KolmiCheck — pré-impressão' }).waitFor()
    await dialog.getByText('Resolução efetiva: 122 DPI').waitFor()
    await dialog.locator('.check-finding').nth(1).waitFor()
    // comma decimals are accepted; a width out of range runs nothing
    await dialog.getByLabel('Largura de impressão (cm)').fill('2000')
    await dialog.getByRole('button', { name: 'Analisar de novo' }).click()
    await dialog.getByText('Informe uma largura de impressão entre 0,1 e 1000 cm e um menor detalhe entre 0,01 e 5 mm.').waitFor()
    await dialog.getByLabel('Largura de impressão (cm)').fill('10,16')
    await dialog.getByRole('button', { name: 'Analisar de novo' }).click()
    await dialog.getByText('Resolução efetiva: 300 DPI').waitFor()
    await dialog.getByLabel('Largura de impressão (cm)').fill('25')
    await dialog.getByRole('button', { name: 'Analisar de novo' }).click()
    await dialog.getByText('Resolução efetiva: 122 DPI').waitFor()
    await page().screenshot({ path: join(process.env.KP_SCREENSHOTS ?? dir, 'kolmicheck.png') })
    const titles = await dialog.locator('.check-finding strong').allTextContents()
    assert.ok(titles.length >= 2, titles.join(' | '))
    await dialog.getByRole('button', { name: 'Remover fundo' }).first().click()
    assert.equal(await page().getByRole('dialog').count(), 0)
    assert.equal(await page().locator('.studio').getAttribute('data-tool'), 'fundo')
    assert.deepEqual(s.b.errors, [])
  })

  it('measures a vector by its document, not by its nominal 200 px', async () => {
    const logo = join(dir, 'logo.svg')
    writeFileSync(logo, '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><circle cx="50" cy="50" r="40" fill="#c00"/></svg>')
    await rail('Imagem').click()
    await open(logo, 'logo.svg')
    await page().locator('.image-panel').getByRole('button', { name: 'KolmiCheck' }).click()
    const dialog = page().getByRole('dialog')
    await dialog.getByText('Resolução: vetorial').waitFor()
    await dialog.getByText('A arte é vetorial: imprime nítida em qualquer largura.').waitFor()
    assert.match(await dialog.locator('.check-summary').textContent(), /^25 × 12,5 cm · vetorial · /)
    await page().keyboard.press('Escape')
    assert.deepEqual(s.b.errors, [])
  })
})
