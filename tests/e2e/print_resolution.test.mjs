// The print PNG at its full resolution in Chromium: an opened SVG is drawn from its document at the
// print size (its ink matches Chromium's own drawing of the file at that size), and a photo larger
// than the working image keeps the detail of its own pixels up to the print size.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { dir } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const page = () => s.b.page
const panel = () => page().locator('.export-panel')

async function open(path, name) {
  await openEmpty(page(), s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(path)
  await page().locator('.image-name').getByText(name).waitFor()
}

/** Exports the print PNG at `dpi` and returns where it was saved. */
async function exportPng(dpi, file) {
  await page().getByRole('button', { name: 'Exportar' }).click()
  await panel().getByRole('radio', { name: `${dpi} DPI` }).check()
  const [d] = await Promise.all([page().waitForEvent('download', { timeout: 120_000 }), panel().getByRole('button', { name: 'Baixar PNG' }).click()])
  const path = join(dir, file)
  await d.saveAs(path)
  return path
}

const identify = (path) => {
  const [w, h, x, unit] = execFileSync('identify', ['-format', '%w %h %x %U', path], { encoding: 'utf8' }).split(' ')
  return [w, h, Number(x).toFixed(2), unit]
}

/** A 227 × 151 logo with strokes and gaps far thinner than one of its own pixels. */
const LOGO = `<svg xmlns="http://www.w3.org/2000/svg" width="227" height="151" viewBox="0 0 227 151">
<circle cx="60" cy="75" r="50" fill="#c22"/>
<path d="M130 20 C 180 0, 220 60, 170 90 S 120 140, 210 140" fill="none" stroke="#135" stroke-width="0.6"/>
${Array.from({ length: 24 }, (_, i) => `<rect x="${120 + i * 4}" y="100" width="0.5" height="40" fill="#135"/>`).join('')}
<path d="M20 130 h80 v0.4 h-80 z M60 40 a15 15 0 1 0 0.1 0 z" fill="#fff" fill-rule="evenodd"/>
</svg>`

it('an opened SVG is drawn at the print size: its ink matches Chromium drawing the file at that size', async () => {
  const svgPath = join(dir, 'logo-fino.svg')
  writeFileSync(svgPath, LOGO)
  await open(svgPath, 'logo-fino.svg')
  await page().getByRole('button', { name: 'Exportar' }).click()
  // A vector file is not described by its working raster's pixel width.
  await panel().getByText('2953 × 1964 px · 300 DPI').first().waitFor()
  assert.equal(await panel().getByText('px de largura').count(), 0)
  await page().keyboard.press('Escape')
  const path = await exportPng(300, 'logo-fino.png')
  assert.deepEqual(identify(path), ['2953', '1964', '118.11', 'PixelsPerCentimeter'])

  // Ink (alpha ≥ 128) of the file against Chromium's drawing of the same SVG at 2953 × 1964.
  const png = readFileSync(path).toString('base64')
  const { iou, ink } = await page().evaluate(async ({ svg, png }) => {
    const pixels = async (source, w, h) => {
      const c = new OffscreenCanvas(w, h)
      const g = c.getContext('2d')
      g.drawImage(source, 0, 0, w, h)
      return g.getImageData(0, 0, w, h).data
    }
    const img = new Image()
    img.src = `data:image/svg+xml;base64,${btoa(svg)}`
    await img.decode()
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0))
    const file = await createImageBitmap(new Blob([bytes], { type: 'image/png' }))
    const [a, b] = [await pixels(img, 2953, 1964), await pixels(file, 2953, 1964)]
    let both = 0, either = 0, ink = 0
    for (let i = 3; i < a.length; i += 4) {
      const x = a[i] >= 128, y = b[i] >= 128
      if (x && y) both++
      if (x || y) either++
      if (x) ink++
    }
    return { iou: both / either, ink }
  }, { svg: LOGO, png })
  console.log(`IoU of ink against Chromium: ${iou.toFixed(4)} (${ink} ink pixels)`)
  assert.ok(ink > 500_000, `${ink}`)
  assert.ok(iou >= 0.99, `IoU ${iou}`)
  assert.deepEqual(s.b.errors, [])
})

it('a photo larger than the working image is exported from its own pixels up to the print size', async () => {
  // 5640 × 2400: a gradient with per-pixel grain, the detail a reduction to 4096 px would blur.
  const photo = join(dir, 'foto-5640.jpg')
  execFileSync('convert', ['-size', '5640x2400', 'gradient:#a33-#36a', '-attenuate', '0.5', '+noise', 'Gaussian', '-quality', '92', photo])
  await open(photo, 'foto-5640.jpg')
  const path = await exportPng(600, 'foto-5640-600dpi.png')
  assert.deepEqual(identify(path), ['5906', '2513', '236.22', 'PixelsPerCentimeter'])

  // Against a direct resize of the file to the print size, and against the file reduced to 4096 px
  // first (the detail lost) and enlarged to the print size.
  const direct = join(dir, 'direta.png')
  const viaSmall = join(dir, 'via-4096.png')
  execFileSync('convert', [photo, '-resize', '5906x2513!', direct])
  execFileSync('convert', [photo, '-resize', '4096x', '-resize', '5906x2513!', viaSmall])
  const rmse = (x) => {
    try {
      execFileSync('compare', ['-metric', 'RMSE', x, direct, 'null:'], { encoding: 'utf8', stdio: 'pipe' })
    } catch (e) {
      return Number(/\(([\d.e-]+)\)/.exec(String(e.stderr))[1]) // compare exits 1 when the images differ
    }
    return 0
  }
  const exported = rmse(path)
  const reduced = rmse(viaSmall)
  console.log(`RMSE against a direct resize: export ${exported.toFixed(4)}, through 4096 px ${reduced.toFixed(4)}`)
  assert.ok(exported < reduced / 2, `${exported} vs ${reduced}`)
  assert.deepEqual(s.b.errors, [])
})
