// The tool flow of the studio shell in Chromium: the pending-edits dialog (with the halftone's live
// settings as the unapplied edit), the close/remove dialogs and the tab strip's keyboard.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { drawn } from './support/fixtures.mjs'
import { startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)

const page = () => s.b.page
const tool = () => page().locator('.studio').getAttribute('data-tool')
const dialog = () => page().getByRole('dialog')
const status = () => page().locator('.action-status')

async function fresh(...files) {
  await page().goto(s.url)
  for (const [i, f] of files.entries()) {
    const button = page().locator('.image-panel').getByRole('button', { name: i ? 'Abrir outra arte' : 'Enviar imagem' })
    const [chooser] = await Promise.all([page().waitForEvent('filechooser'), button.click()])
    await chooser.setFiles(drawn(f))
    await page().locator('.image-name', { hasText: f }).waitFor()
  }
}

const rail = (label) => page().locator('.rail-tool', { hasText: label })

describe('leaving a tool with unapplied edits', () => {
  it('asks, and each answer does what it says', async () => {
    await fresh('arte.png')
    await rail('Halftone').click()
    await page().evaluate(() => window.kp.setLive({ lpi: 45 }))
    await status().getByText('Há ajustes não aplicados nesta ferramenta.').waitFor()
    await page().locator('.tab.active .dirty-dot').waitFor()

    // "Continuar editando" (Escape): tool, edits and artwork untouched; the focus comes back
    await rail('Recortar').click()
    await dialog().getByText('Você possui alterações não aplicadas.').waitFor()
    await dialog().getByText('Em Halftone há ajustes que ainda não foram aplicados ao trabalho.', { exact: false }).waitFor()
    assert.equal(await page().evaluate(() => document.activeElement?.textContent), 'Continuar editando')
    await page().keyboard.press('Escape')
    await dialog().waitFor({ state: 'detached' })
    assert.equal(await tool(), 'halftone')
    assert.equal(await page().evaluate(() => window.kp.live().lpi), 45)
    assert.equal(await page().evaluate(() => window.kp.versions()), 1)
    assert.match(await page().evaluate(() => document.activeElement?.textContent ?? ''), /Recortar/)

    // "Descartar alterações": the discard notice, then the other tool
    await rail('Recortar').click()
    await dialog().getByRole('button', { name: 'Descartar alterações' }).click()
    await status().getByText('Alterações descartadas: vale o que estava aplicado.').waitFor()
    assert.equal(await tool(), 'recorte')
    assert.equal(await page().evaluate(() => window.kp.live().lpi), 35)
    assert.equal(await page().locator('.tab.active .dirty-dot').count(), 0)

    // "Aplicar e continuar": a new version, the apply notice, then the other tool
    await rail('Halftone').click()
    await page().evaluate(() => window.kp.setLive({ lpi: 45, dpi: 600 }))
    await rail('Mockup').click()
    await dialog().getByRole('button', { name: 'Aplicar e continuar' }).click()
    await status().getByText('Halftone aplicado ao trabalho.').waitFor()
    assert.equal(await tool(), 'camiseta')
    assert.equal(await page().evaluate(() => window.kp.versions()), 2)
    assert.equal(await page().evaluate(() => window.kp.committed().ht.applied), true)
    assert.deepEqual(s.b.errors, [])
  })

  it('asks the leave-page confirmation while a tab is dirty', async () => {
    await fresh('arte.png')
    await rail('Halftone').click()
    await page().evaluate(() => window.kp.setLive({ lpi: 45 }))
    const asked = page().waitForEvent('dialog')
    const reload = page().reload().catch(() => null)
    const d = await asked
    assert.equal(d.type(), 'beforeunload')
    await d.dismiss()
    await reload
    assert.equal(await page().evaluate(() => window.kp.live().lpi), 45) // still the same page
  })

  it('does not ask for a change of dpi alone, and asks before activating another version', async () => {
    await fresh('arte.png')
    await rail('Halftone').click()
    await page().evaluate(() => window.kp.setLive({ dpi: 150, shirtColor: '#f3f3f1' }))
    await rail('Recortar').click()
    assert.equal(await tool(), 'recorte')
    // two versions, then an unapplied edit; "Usar a imagem original" must ask first
    await rail('Halftone').click()
    await page().evaluate(() => window.kp.setLive({ lpi: 50 }))
    await page().getByRole('button', { name: 'Aplicar halftone' }).click()
    await status().getByText('Halftone aplicado ao trabalho.').waitFor()
    await page().evaluate(() => window.kp.setLive({ lpi: 55 }))
    await page().getByRole('menuitem', { name: 'Editar' }).click()
    await page().getByRole('menuitem', { name: 'Usar a imagem original' }).click()
    await dialog().getByRole('button', { name: 'Continuar editando' }).click()
    assert.equal(await page().evaluate(() => window.kp.committed().ht.applied), true)
    await page().getByRole('menuitem', { name: 'Editar' }).click()
    await page().getByRole('menuitem', { name: 'Usar a imagem original' }).click()
    await dialog().getByRole('button', { name: 'Descartar alterações' }).click()
    await status().getByText('Versão em uso: Original. As ferramentas passam a usá-la.').waitFor()
    assert.equal(await page().evaluate(() => window.kp.committed().ht.applied), false)
    assert.equal(await tool(), 'halftone')
  })
})

describe('tabs', () => {
  it('closing the only tab asks the remove dialog', async () => {
    await fresh('unica.png')
    await page().getByRole('button', { name: 'Fechar esta arte' }).click()
    await dialog().getByText('Remover esta imagem?').waitFor()
    await dialog().getByText('Sai do projeto: unica.png. Gang Sheet e Separar cores não mudam.', { exact: false }).waitFor()
    await dialog().getByRole('button', { name: 'Cancelar' }).click()
    assert.deepEqual(await page().locator('.tab .tab-name').allTextContents(), ['unica.png'])
    await page().getByRole('button', { name: 'Fechar esta arte' }).click()
    await dialog().getByRole('button', { name: 'Remover imagem' }).click()
    await page().locator('.empty-viewer').waitFor()
    await status().getByText('Imagem removida do projeto (o arquivo no seu computador não muda).').waitFor()
    assert.equal(await page().locator('.tab').count(), 0)
  })

  it('moves with the arrow keys, Home and End (wrapping), renames sanitised, closes with Delete', async () => {
    await fresh('um.png', 'dois.png', 'tres.png')
    const names = () => page().locator('.tab .tab-name').allTextContents()
    const active = () => page().locator('.tab.active .tab-name').textContent()
    const press = async (key, want) => {
      await page().keyboard.press(key)
      await page().locator('.image-name', { hasText: want }).waitFor()
      assert.equal(await active(), want, key)
    }
    // thumbnails: every tab gets one (inactive tabs from their files, one at a time)
    await page().locator('.tab img.tab-thumb').nth(2).waitFor()
    await page().locator('.tab.active').focus()
    await press('ArrowRight', 'um.png') // wraps from the last to the first
    await press('End', 'tres.png')
    await press('Home', 'um.png')
    await press('ArrowLeft', 'tres.png')
    await press('ArrowLeft', 'dois.png')

    await page().keyboard.press('F2')
    await page().locator('.tab-rename').fill('  a/b\\c:d*e?f"g<h>i|j  ')
    await page().keyboard.press('Enter')
    assert.deepEqual(await names(), ['um.png', 'abcdefghij', 'tres.png'])
    assert.equal(await page().locator('.image-name').textContent(), 'abcdefghij')
    await page().locator('.tab.active').dblclick()
    await page().locator('.tab-rename').fill('outro nome')
    await page().keyboard.press('Escape')
    assert.deepEqual(await names(), ['um.png', 'abcdefghij', 'tres.png'])
    await page().locator('.tab.active').dblclick()
    await page().locator('.tab-rename').fill('x'.repeat(100))
    await page().keyboard.press('Enter')
    assert.equal((await active()).length, 80)

    await page().locator('.tab.active').focus()
    await page().keyboard.press('Delete') // not dirty: closes without asking, the next tab opens
    await page().locator('.image-name', { hasText: 'tres.png' }).waitFor()
    assert.deepEqual(await names(), ['um.png', 'tres.png'])
  })

  it('asks before closing a dirty tab', async () => {
    await fresh('um.png', 'dois.png')
    await rail('Halftone').click()
    await page().evaluate(() => window.kp.setLive({ lpi: 45 }))
    await page().locator('.tab.active').getByRole('button', { name: 'Fechar esta arte' }).click()
    await dialog().getByText('Fechar esta arte?').waitFor()
    await dialog().getByText('Os ajustes ainda não aplicados serão descartados: baixe ou aplique antes.', { exact: false }).waitFor()
    await dialog().getByRole('button', { name: 'Fechar a arte' }).click()
    await page().locator('.image-name', { hasText: 'um.png' }).waitFor()
    assert.deepEqual(await page().locator('.tab .tab-name').allTextContents(), ['um.png'])
  })
})
