// The zoom viewer in Chromium: the eyedropper's 5 px click rule and Escape, and the minimap that
// appears from zoom 1.05 in the studio's image view.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { drawn } from './support/fixtures.mjs'
import { startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)

const page = () => s.b.page
const log = () => page().evaluate(() => window.viewerLog.slice())

describe('eyedropper', () => {
  it('picks on a click that moves at most 5 px, nothing at 6 px; Escape cancels', async () => {
    await page().goto(`${s.url}viewer.html`)
    await page().getByText('Clique na imagem para escolher a cor a remover').waitFor()
    const click = async (x, y, dx) => {
      await page().mouse.move(x, y)
      await page().mouse.down()
      await page().mouse.move(x + dx, y)
      await page().mouse.up()
    }
    await click(300, 300, 6)
    assert.deepEqual(await log(), [])
    await click(300, 300, 5)
    await click(700, 300, 0)
    const picks = await log()
    assert.equal(picks.length, 2)
    assert.match(picks[0], / #d03020$/)
    assert.match(picks[1], / transparente$/)
    // hovering shows the colour under the pointer
    await page().mouse.move(200, 200)
    await page().locator('.eyedropper-chip', { hasText: '#d03020' }).waitFor()
    await page().keyboard.press('Escape')
    assert.deepEqual((await log()).slice(2), ['cancel'])
    await page().locator('.eyedropper').waitFor({ state: 'detached' })
  })
})

describe('image view', () => {
  it('shows the minimap from zoom 1.05 and the zoom in the status bar', async () => {
    await page().goto(s.url)
    const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
    await chooser.setFiles(drawn('mapa.png', '1200x900'))
    const viewer = page().locator('.zoom-viewer')
    await viewer.waitFor()
    await page().locator('.zoom-value', { hasText: '1,0×' }).waitFor()
    assert.equal(await page().getByRole('button', { name: 'Diminuir zoom' }).isDisabled(), true)
    await page().locator('.zoom-percent').waitFor()
    const box = await viewer.boundingBox()
    await page().mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await page().mouse.wheel(0, -26) // exp(26 × 0.0018) = 1.048
    await page().waitForTimeout(100)
    assert.equal(await page().locator('.minimap').count(), 0)
    await page().mouse.wheel(0, -2) // 1.0517
    await page().locator('.minimap').waitFor()
    await page().locator('.zoom-value', { hasText: '1,1×' }).waitFor()
    await page().getByText(/^Janela: [\d,]+ × [\d,]+ cm$/).waitFor()
    await page().getByRole('button', { name: 'Ajustar' }).click()
    await page().locator('.minimap').waitFor({ state: 'detached' })
    assert.deepEqual(s.b.errors, [])
  })
})
