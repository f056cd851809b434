// Opening artworks in Chromium: every format, the refusals with their exact texts, decompression
// bombs, and two opens racing.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { describe, it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { drawn, paddedPng, pngBytes, withExifOrientation, writeFixture } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const MiB = 1024 * 1024
const OPEN_FAILED = 'Não foi possível abrir esta imagem. Use PNG, JPG, WebP, GIF ou SVG.'
const s = useStudio(startServer)

async function fresh() {
  await openEmpty(s.b.page, s.url)
  await s.b.page.locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).waitFor()
}

async function choose(buttonName, path) {
  const button = panel().getByRole('button', { name: buttonName })
  const [chooser] = await Promise.all([s.b.page.waitForEvent('filechooser'), button.click()])
  await chooser.setFiles(path)
}

const panel = () => s.b.page.locator('.image-panel')

describe('opening an image', () => {
  it('opens PNG, JPEG, WebP, GIF and SVG, each in its own tab', async () => {
    await fresh()
    const svg = writeFixture('desenho.svg', '<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200"><circle cx="150" cy="100" r="80" fill="#d33"/></svg>')
    const files = [drawn('arte.png'), drawn('foto.jpg'), drawn('arte.webp'), drawn('anim.gif'), svg]
    await choose('Enviar imagem', files[0])
    for (const f of files.slice(1)) {
      await panel().getByText('300 × 200 px · fica no seu navegador; nada é enviado.').waitFor()
      await choose('Abrir outra arte', f)
      await panel().getByText(f.split('/').pop(), { exact: true }).waitFor()
    }
    await panel().getByText('300 × 200 px · fica no seu navegador; nada é enviado.').waitFor()
    assert.deepEqual(await s.b.page.locator('.tab .tab-name').allTextContents(), ['arte.png', 'foto.jpg', 'arte.webp', 'anim.gif', 'desenho.svg'])
    // switching back re-opens the first file from its tab
    await s.b.page.locator('.tab', { hasText: 'arte.png' }).click()
    await panel().getByText('arte.png', { exact: true }).waitFor()
    assert.deepEqual(s.b.errors, [])
  })

  it('refuses TIFF and files over 40 MB with the exact texts; exactly 40 MB opens', async () => {
    await fresh()
    await choose('Enviar imagem', writeFixture('scan.TIF', Buffer.from('II*\0')))
    await s.b.page.getByText('TIFF ainda não abre aqui (o navegador não lê esse formato). Salve a imagem em PNG ou JPG e envie de novo.').first().waitFor()
    await choose('Enviar imagem', paddedPng('grande.png', 40 * MiB + 1))
    await s.b.page.getByText('Arquivo maior que 40 MB. Reduza a imagem e tente de novo.').first().waitFor()
    await choose('Enviar imagem', paddedPng('exato.png', 40 * MiB))
    await panel().getByText('exato.png', { exact: true }).waitFor()
  })

  it('refuses a decompression bomb and lying files, keeping the previous artwork', async () => {
    await fresh()
    await choose('Enviar imagem', drawn('anterior.png'))
    await panel().getByText('anterior.png', { exact: true }).waitFor()
    const cases = [
      ['bomba.png', pngBytes(30000, 30000), /Imagem grande demais: 30000 × 30000 px/],
      ['vazio.png', Buffer.alloc(0), OPEN_FAILED],
      ['mentira.png', Buffer.concat([pngBytes(1, 1).subarray(0, 33), Buffer.from('lixo lixo lixo lixo')]), OPEN_FAILED],
      ['truncado.jpg', readFileSync(drawn('base.jpg')).subarray(0, 200), OPEN_FAILED],
      ['cortado.jpg', (() => { const j = readFileSync(drawn('meio.jpg')); return j.subarray(0, j.length >> 1) })(), OPEN_FAILED],
    ]
    for (const [name, bytes, message] of cases) {
      await choose('Abrir outra arte', writeFixture(name, bytes))
      // the new tab shows while the file is read, then the previous list comes back with the message
      await s.b.page.waitForFunction(() => [...document.querySelectorAll('.tab .tab-name')].map((t) => t.textContent).join() === 'anterior.png')
      await panel().locator('.error-line').getByText(message).waitFor()
    }
    assert.equal(await s.b.page.evaluate(() => 1 + 1), 2) // the page is alive
  })

  it('opens a large photo at its native size, turned as its EXIF orientation says', async () => {
    await fresh()
    const path = writeFixture('girada.jpg', withExifOrientation(readFileSync(drawn('deitada.jpg', '4200x2800')), 6))
    await choose('Enviar imagem', path)
    await panel().getByText('2800 × 4200 px · fica no seu navegador; nada é enviado.').waitFor()
  })

  it('lets the later of two quick opens win', async () => {
    await fresh()
    const slow = readFileSync(drawn('lenta.jpg', '6000x4000'))
    const quick = readFileSync(drawn('rapida.png'))
    await s.b.page.evaluate(
      ([slowBytes, quickBytes]) => {
        const target = document.querySelector('.empty-viewer')
        for (const [bytes, name, type] of [[slowBytes, 'lenta.jpg', 'image/jpeg'], [quickBytes, 'rapida.png', 'image/png']]) {
          const dt = new DataTransfer()
          dt.items.add(new File([new Uint8Array(bytes)], name, { type }))
          target.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }))
        }
      },
      [[...slow], [...quick]],
    )
    await panel().getByText('rapida.png', { exact: true }).waitFor()
    await s.b.page.waitForTimeout(2500) // the slow decode has finished by now and must have been dropped
    assert.equal(await panel().locator('.image-name').textContent(), 'rapida.png')
    assert.deepEqual(await s.b.page.locator('.tab .tab-name').allTextContents(), ['rapida.png'])
  })
})
