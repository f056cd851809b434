// Tools whose panel is not in this version, in Chromium: the rail and the panel say "Em breve" and
// nothing applies, exports or hands off to them ("Usar resultado em…", the check's fixes; the header's
// "Exportar" is off while one is open); the panel's chip reads "Origem:"; removing a file's artwork
// mentions the file, removing the sample does not.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { drawn } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const page = () => s.b.page
const rail = (label) => page().locator('.rail-tool', { hasText: label })

async function withFile(name) {
  await openEmpty(page(), s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(drawn(name))
  await page().locator('.image-name', { hasText: name }).waitFor()
}

describe('tools not built yet', () => {
  it('say "Em breve" and offer nothing to apply, export or hand off', async () => {
    await withFile('arte.png')
    for (const label of ['Gang Sheet', 'Separar cores']) {
      await rail(label).locator('.rail-soon', { hasText: 'Em breve' }).waitFor()
      await rail(label).click()
      const panel = page().locator('.panel')
      assert.equal(await panel.locator('.panel-title').textContent(), label)
      await panel.locator('.badge', { hasText: 'Em breve' }).waitFor()
      await panel.getByText(`${label} ainda não está nesta versão do KolmiPro Desktop.`, { exact: false }).waitFor()
      assert.equal(await panel.locator('.source-chip').count(), 0)
      assert.equal(await page().locator('.action-buttons button').count(), 0)
      // nothing to export here: the header's button and the menu entry say why, and the panel never opens
      const soon = `${label} ainda não está nesta versão do KolmiPro Desktop: não há o que exportar aqui.`
      const exportButton = page().locator('.studio-header .export-button')
      assert.equal(await exportButton.isDisabled(), true)
      assert.equal(await exportButton.getAttribute('title'), soon)
      await page().locator('.menu-top', { hasText: 'Arquivo' }).click()
      const entry = page().getByRole('menuitem', { name: 'Exportar…' })
      assert.equal(await entry.getAttribute('aria-disabled'), 'true')
      assert.equal(await entry.getAttribute('title'), soon)
      await entry.click({ force: true })
      await page().keyboard.press('Escape')
      assert.equal(await page().locator('.export-panel').count(), 0)
    }
    await rail('Imagem').click()
    assert.equal(await page().locator('.studio-header .export-button').isEnabled(), true)
    // built tools carry no such mark
    assert.equal(await rail('Halftone').locator('.rail-soon').count(), 0)

    await rail('Halftone').click()
    await page().locator('.panel .source-chip', { hasText: /^Origem: / }).waitFor()
    await page().getByRole('button', { name: 'Usar resultado em…' }).click()
    const menu = page().getByRole('menu')
    await menu.locator('.menu-heading', { hasText: /^Origem: / }).waitFor()
    const entries = await menu.getByRole('menuitem').allTextContents()
    assert.ok(entries.some((e) => e.startsWith('Remover fundo')), entries.join(' | '))
    assert.ok(!entries.some((e) => e.startsWith('Separar cores') || e.startsWith('Gang Sheet')), entries.join(' | '))
  })

  it('the check never offers a way into them', async () => {
    await withFile('arte.png')
    await page().locator('.image-panel').getByRole('button', { name: 'KolmiCheck' }).click()
    await page().getByText('Silk:', { exact: false }).first().waitFor()
    assert.equal(await page().getByRole('button', { name: 'Abrir Separar cores (Silk)' }).count(), 0)
  })
})

describe('removing the artwork', () => {
  it('mentions the file on the computer only when there is one', async () => {
    for (const [open, mentions] of [[() => withFile('arte.png'), true], [async () => {
      await openEmpty(page(), s.url)
      await page().getByRole('button', { name: 'Usar imagem de exemplo' }).first().click()
      await page().locator('.image-name', { hasText: 'Exemplo' }).waitFor()
    }, false]]) {
      await open()
      await page().locator('.image-panel').getByRole('button', { name: 'Remover imagem' }).click()
      const dialog = page().getByRole('dialog')
      await dialog.getByText('Gang Sheet e Separar cores não mudam.', { exact: false }).waitFor()
      assert.equal(await dialog.getByText('O arquivo no seu computador não muda.', { exact: false }).count(), mentions ? 1 : 0)
      await dialog.getByRole('button', { name: 'Cancelar' }).click()
    }
  })
})
