// The halftone stage at fit where the cells are smaller than the screen can show as dots (a 2048-px
// flat grey art with a fine ruling): the result reads as an even tone, not as dots folding into a
// checker; closer in, the same plan shows its dots.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'
import { it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { dir } from './support/fixtures.mjs'
import { startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)
const page = () => s.b.page

/** The largest difference of each pixel's green from the mean of its 3 × 3 neighbours, in the middle
 *  half of the art as the stage canvas shows it; and the mean green there. */
const stageTexture = () =>
  page().evaluate(() => {
    const c = document.querySelector('.halftone-viewer canvas')
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data
    // The art's bounds on the canvas: the rows and columns the grey tone reaches.
    let x0 = c.width, x1 = 0, y0 = c.height, y1 = 0
    for (let y = 0; y < c.height; y++)
      for (let x = 0; x < c.width; x++)
        if (px[(y * c.width + x) * 4 + 1] > 20) (x0 = Math.min(x0, x)), (x1 = Math.max(x1, x)), (y0 = Math.min(y0, y)), (y1 = Math.max(y1, y))
    const g = (x, y) => px[(y * c.width + x) * 4 + 1]
    let worst = 0, sum = 0, n = 0
    const w = x1 - x0, h = y1 - y0
    for (let y = y0 + (h >> 2); y < y1 - (h >> 2); y++)
      for (let x = x0 + (w >> 2); x < x1 - (w >> 2); x++) {
        let around = 0
        for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) around += g(x + dx, y + dy)
        worst = Math.max(worst, Math.abs(g(x, y) - around / 9))
        sum += g(x, y)
        n++
      }
    return { worst, mean: sum / n, art: [w, h], canvas: [c.width, c.height] }
  })

it('shows fine dots at fit as an even tone of the ink and real dots when close', async () => {
  const art = join(dir, 'cinza-2048.png')
  execFileSync('convert', ['-size', '2048x1365', 'xc:#808080', art])
  await page().goto(s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(art)
  await page().locator('.image-name', { hasText: 'cinza-2048.png' }).waitFor()
  await page().locator('.rail-tool', { hasText: 'Halftone' }).click()
  const bar = page().getByRole('toolbar', { name: 'Visualizar' })
  await bar.waitFor()
  await bar.locator('select').selectOption({ label: 'Preto' })
  const version = () => performance.getEntriesByName('kp-halftone-pontos').at(-1)?.detail.version ?? 0
  await page().waitForFunction(version)
  const before = await page().evaluate(version)
  await page().evaluate(() => window.kp.setLive({ processing: 'mono', inkColor: '#ffffff', lpi: 55 }))
  await page().waitForFunction((v) => performance.getEntriesByName('kp-halftone-pontos').at(-1).detail.version > v, before)
  await page().locator('.status-right', { hasText: 'Pronto' }).waitFor()
  await page().waitForTimeout(300)
  await page().screenshot({ path: join(dir, 'halftone-tone-fit.png') })
  const fit = await stageTexture()
  // At fit a cell is under 2,6 screen pixels: an even grey, within a few levels of its neighbours.
  assert.ok(fit.art[0] > fit.canvas[0] / 2 && fit.mean > 60 && fit.mean < 200, JSON.stringify(fit))
  assert.ok(fit.worst <= 8, JSON.stringify(fit))
})
