// Tabs in Chromium: a file opened in a new tab while a tab switch is still loading never gives the
// loading tab another tab's name or snapshot.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { drawn } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const panel = () => s.b.page.locator('.image-panel')
const tabNames = () => s.b.page.locator('.tab .tab-name').allTextContents()

async function choose(buttonName, path) {
  const [chooser] = await Promise.all([s.b.page.waitForEvent('filechooser'), panel().getByRole('button', { name: buttonName }).click()])
  await chooser.setFiles(path)
}

describe('tabs', () => {
  it('opening a new tab during a slow tab switch keeps every tab its own', async () => {
    await s.b.page.goto(s.url)
    await s.b.page.locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).waitFor()
    await choose('Enviar imagem', drawn('lenta.jpg', '6000x4000'))
    await panel().getByText('6000 × 4000 px · fica no seu navegador; nada é enviado.').waitFor({ timeout: 60_000 })
    await choose('Abrir outra arte', drawn('rapida.png'))
    await panel().getByText('rapida.png', { exact: true }).waitFor()
    // Back to the slow file, and a third file chosen while it still decodes.
    await s.b.page.locator('.tab', { hasText: 'lenta.jpg' }).click()
    await choose('Abrir outra arte', drawn('terceira.png', '320x160'))
    await panel().getByText('terceira.png', { exact: true }).waitFor()
    assert.deepEqual(await tabNames(), ['lenta.jpg', 'rapida.png', 'terceira.png'])
    await s.b.page.locator('.tab', { hasText: 'lenta.jpg' }).click()
    await panel().getByText('6000 × 4000 px · fica no seu navegador; nada é enviado.').waitFor({ timeout: 60_000 })
    await s.b.page.locator('.tab', { hasText: 'rapida.png' }).click()
    await panel().getByText('300 × 200 px · fica no seu navegador; nada é enviado.').waitFor()
    assert.deepEqual(await tabNames(), ['lenta.jpg', 'rapida.png', 'terceira.png'])
  })
})
