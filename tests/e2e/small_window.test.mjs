// The studio in a 1024 × 640 window, in Chromium: the fitted picture clear of the viewer's toolbar and
// scale bar, every statistic whole, "Nova arte" and the active tab in view with a thumbnail on every
// tab (an SVG's too), and the check dialog keeping its place while its results change.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { dir, drawn } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer, { width: 1024, height: 640 })
const page = () => s.b.page

async function withSample() {
  await openEmpty(page(), s.url)
  await page().getByRole('button', { name: 'Usar imagem de exemplo' }).first().click()
  await page().locator('.zoom-toolbar').waitFor()
}

/** The rectangle (page pixels) of what the viewer's canvas has drawn: its pixels with any alpha. */
const drawnBox = () =>
  page().evaluate(() => {
    const c = document.querySelector('.zoom-viewer .zoom-canvas')
    const r = c.getBoundingClientRect()
    const { data } = c.getContext('2d').getImageData(0, 0, c.width, c.height)
    let top = Infinity, bottom = -1, left = Infinity, right = -1
    for (let y = 0; y < c.height; y++)
      for (let x = 0; x < c.width; x++)
        if (data[(y * c.width + x) * 4 + 3]) {
          top = Math.min(top, y), bottom = Math.max(bottom, y), left = Math.min(left, x), right = Math.max(right, x)
        }
    const k = r.width / c.width
    return { top: r.top + top * k, bottom: r.top + (bottom + 1) * k, left: r.left + left * k, right: r.left + (right + 1) * k }
  })

const boxOf = async (selector) => page().locator(selector).first().boundingBox()

describe('a 1024 × 640 window', () => {
  it('fits the picture above the zoom toolbar and the scale bar', async () => {
    await withSample()
    await page().getByRole('button', { name: 'Aumentar zoom' }).click()
    await page().getByRole('button', { name: 'Ajustar' }).click()
    await page().locator('.zoom-value', { hasText: '1,0×' }).waitFor()
    await page().waitForTimeout(300) // the full-quality frame after the change
    const art = await drawnBox()
    const viewer = await boxOf('.zoom-viewer')
    for (const over of ['.zoom-toolbar', '.scale-bar']) {
      const o = await boxOf(over)
      assert.ok(art.bottom <= o.y, `${over} at ${o.y} covers the picture down to ${art.bottom}`)
    }
    assert.ok(art.top >= viewer.y + 10, `picture top ${art.top}, viewer top ${viewer.y}`)
    assert.ok(Math.abs(art.left - viewer.x - (viewer.x + viewer.width - art.right)) <= 2, JSON.stringify({ art, viewer }))
  })

  it('shows every statistic whole: in the action bar when they fit, else in the strip above it', async () => {
    await withSample()
    const cases = [
      ['Vetorizar', '.action-bar .stats', ['Tamanho', 'Resolução', 'Halftone']],
      ['Halftone', '.status-strip .stats', ['Tamanho', 'Resolução', 'Pontos', 'Distância entre pontos', 'Menor ponto']],
    ]
    for (const [tool, where, keys] of cases) {
      await page().locator('.rail-tool', { hasText: tool }).click()
      await page().locator('.stats-overflow').first().waitFor({ state: where.includes('strip') ? 'attached' : 'detached' })
      const shown = await page().evaluate((sel) => {
        const box = document.querySelector(sel)
        const b = box.getBoundingClientRect()
        return [...box.querySelectorAll('.stat')].map((st) => {
          const r = st.getBoundingClientRect()
          const whole = box.checkVisibility({ visibilityProperty: true }) && r.width > 0 && r.left >= b.left - 0.5 && r.right <= b.right + 0.5 && r.top >= b.top - 0.5 && r.bottom <= b.bottom + 0.5
          return [st.querySelector('.stat-key').textContent, whole]
        })
      }, where)
      assert.deepEqual(shown, keys.map((k) => [k, true]), tool)
    }
  })

  it('keeps "Nova arte" and the active tab in view, each tab with its thumbnail', async () => {
    await withSample()
    const svg = join(dir, 'logo_azul.svg')
    writeFileSync(svg, '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100" fill="#1e60d0"/></svg>')
    const files = [svg, ...[1, 2, 3, 4, 5].map((i) => drawn(`arte_de_camiseta_com_nome_comprido_${i}.png`))]
    for (const f of files) {
      const button = (await page().locator('.new-tab').count()) ? page().locator('.new-tab') : page().getByRole('button', { name: 'Abrir outra arte' })
      const [chooser] = await Promise.all([page().waitForEvent('filechooser'), button.click()])
      await chooser.setFiles(f)
      await page().locator('.tab.active', { hasText: f.split('/').pop().slice(0, 8) }).waitFor()
    }
    const inView = async () => {
      const list = await boxOf('.tab-list')
      const active = await boxOf('.tab.active')
      const nova = await boxOf('.new-tab')
      return active.x >= list.x - 1 && active.x + active.width <= list.x + list.width + 1 && nova.x >= 0 && nova.x + nova.width <= 1024
    }
    assert.equal(await inView(), true, 'the last tab opened')
    await page().locator('.tab', { hasText: 'logo_azul' }).click()
    assert.equal(await inView(), true, 'back to the SVG tab')
    // inactive tabs (PNG and SVG) get their thumbnails from their files
    await page().waitForFunction(() => [...document.querySelectorAll('.tab')].every((t) => t.querySelector('img.tab-thumb')?.naturalWidth > 0), null, { timeout: 15000 })
    await page().locator('.tab', { hasText: 'arte_de_camiseta_com_nome_comprido_5' }).click()
    const svgThumb = page().locator('.tab', { hasText: 'logo_azul' }).locator('img.tab-thumb')
    await page().waitForFunction((img) => img.naturalWidth > 0, await svgThumb.elementHandle())
    const colour = await svgThumb.evaluate((img) => {
      const c = new OffscreenCanvas(img.naturalWidth, img.naturalHeight)
      const x = c.getContext('2d')
      x.drawImage(img, 0, 0)
      return [...x.getImageData(img.naturalWidth >> 1, img.naturalHeight >> 1, 1, 1).data]
    })
    assert.ok(Math.abs(colour[0] - 0x1e) < 8 && Math.abs(colour[2] - 0xd0) < 8 && colour[3] === 255, String(colour))
  })

  it('keeps the check dialog in its place while its results change', async () => {
    const photo = join(dir, 'foto_check.png')
    execFileSync('convert', ['-size', '1200x800', '-seed', '7', 'plasma:', photo])
    await openEmpty(page(), s.url)
    const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
    await chooser.setFiles(photo)
    await page().locator('.image-name', { hasText: 'foto_check' }).waitFor()
    await page().locator('.image-panel').getByRole('button', { name: 'KolmiCheck' }).click()
    const dialog = page().locator('.check-dialog')
    await dialog.waitFor()
    const first = await dialog.boundingBox()
    await dialog.getByText('Resolução efetiva: 122 DPI').waitFor()
    const boxes = [await dialog.boundingBox()]
    await dialog.getByLabel('Largura de impressão (cm)').fill('2000')
    await dialog.getByRole('button', { name: 'Analisar de novo' }).click()
    await dialog.locator('.error-line').waitFor()
    boxes.push(await dialog.boundingBox())
    await dialog.getByLabel('Largura de impressão (cm)').fill('10,16')
    await dialog.getByRole('button', { name: 'Analisar de novo' }).click()
    await dialog.getByText('Resolução efetiva: 300 DPI').waitFor()
    boxes.push(await dialog.boundingBox())
    for (const b of boxes) assert.deepEqual(b, first)
    assert.deepEqual(s.b.errors, [])
  })
})
