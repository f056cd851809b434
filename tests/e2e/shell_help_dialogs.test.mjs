// The about and release-notes dialogs, the narrow window's one menu, and clearing the stored work, in
// Chromium. In the desktop window the updater answers through the host's message handler: here a page
// script plays that handler, so the notes of an update arrive as the server sent them (a hostile note
// must show as plain text).
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { drawn } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const page = () => s.b.page
const HOSTILE = '<img src=x onerror="window.__pwned = 1"><b>negrito</b>\n- <script>window.__pwned = 2</script>'

/** The host's message handler, answering the update commands with a newer version and `notes`. */
function fakeHost(notes) {
  window.webkit = {
    messageHandlers: {
      kolmipro: {
        postMessage: async ({ command }) => {
          if (command === 'app_version') return '0.1.4-beta'
          if (command === 'update_check') return { version: '0.2.0', notes, date: '2026-12-01 10:00:00 -03:00' }
          if (command === 'system_memory') return { total_mb: 8192, avail_mb: 4096 }
          return null
        },
      },
    },
  }
}

const menu = async (top, item) => {
  await page().locator('.menu-top', { hasText: top }).click()
  await page().locator('.popup-menu').getByRole('menuitem', { name: item }).click()
}
const dialog = () => page().locator('.dialog[role=dialog]').last()
const storedCounts = () =>
  page().evaluate(async () => {
    const db = await new Promise((ok, fail) => {
      const r = indexedDB.open('kolmipro-projetos', 2)
      r.onsuccess = () => ok(r.result)
      r.onerror = () => fail(r.error)
    })
    const count = (store) => new Promise((ok) => (db.transaction(store).objectStore(store).count().onsuccess = (e) => ok(e.target.result)))
    const n = { projetos: await count('projetos'), sessao: await count('sessao') }
    db.close()
    return n
  })

describe('help dialogs', () => {
  it('shows the installed version in a plain browser, where there is no updater', async () => {
    await openEmpty(page(), s.url)
    await menu('Ajuda', 'Versão instalada e atualizações…')
    await dialog().getByText('Versão instalada: navegador (sem atualizador)').waitFor()
    await dialog().getByRole('button', { name: 'Notas da versão' }).click()
    await dialog().getByRole('heading', { name: 'Notas da versão' }).waitFor()
    const heads = await dialog().locator('.release h3').allTextContents()
    assert.deepEqual(heads.slice(0, 2), ['0.1.4-beta (13/11/2026)', '0.1.3-beta (12/11/2026)'])
    await page().keyboard.press('Escape')
    await menu('Ajuda', 'Verificar atualizações')
    await page().getByText('A atualização automática existe só no aplicativo instalado.').waitFor()
  })

  it('lists every menu under one "Menu" button on a narrow window', async () => {
    await page().setViewportSize({ width: 900, height: 700 })
    try {
      await openEmpty(page(), s.url)
      assert.deepEqual(await page().locator('.menu-top').allTextContents(), ['Menu'])
      await page().locator('.menu-top').click()
      const headings = await page().locator('.popup-menu .menu-heading').allTextContents()
      assert.deepEqual(headings, ['Arquivo', 'Editar', 'Imagem', 'Ferramentas', 'Exibir', 'Janela', 'Ajuda'])
      await page().keyboard.press('End') // the keyboard reaches the last item, in "Ajuda"
      assert.equal(await page().evaluate(() => document.activeElement.textContent), 'Notas da versão')
      await page().keyboard.press('Enter')
      await dialog().getByRole('heading', { name: 'Notas da versão' }).waitFor()
      await page().keyboard.press('Escape')
    } finally {
      await page().setViewportSize({ width: 1440, height: 900 })
    }
  })

  it('shows a hostile release note as plain text, in the notice, the notes and the about dialog', async () => {
    const context = page().context()
    const p = await context.newPage()
    await p.addInitScript(fakeHost, HOSTILE)
    await p.goto(s.url)
    // the first automatic check, 3 s after start, finds the update and shows its notice
    const notice = p.locator('.update-dialog')
    await notice.getByText('Nova versão disponível: KolmiPro Desktop 0.2.0').waitFor()
    assert.equal(await notice.locator('.update-notes').textContent(), HOSTILE)
    await notice.getByRole('button', { name: 'Mais tarde' }).click()
    await p.locator('.menu-badge', { hasText: 'Atualização 0.2.0 disponível' }).waitFor()

    await p.locator('.menu-top', { hasText: 'Ajuda' }).click()
    await p.locator('.popup-menu').getByRole('menuitem', { name: 'Notas da versão' }).click()
    const notes = p.locator('.dialog[role=dialog]')
    await notes.getByText('0.2.0 — disponível para instalar').waitFor()
    assert.equal(await notes.locator('.update-notes').textContent(), HOSTILE)
    assert.equal(await notes.locator('img, b, script').count(), 0)
    await notes.getByText('0.1.4-beta (13/11/2026) — instalada').waitFor()
    await notes.getByRole('button', { name: 'Fechar' }).click()

    await p.locator('.menu-top', { hasText: 'Ajuda' }).click()
    await p.locator('.popup-menu').getByRole('menuitem', { name: 'Versão instalada e atualizações…' }).click()
    const about = p.locator('.dialog[role=dialog]')
    await about.getByText('Versão instalada: 0.1.4-beta').waitFor()
    await about.getByText('Há uma versão nova: 0.2.0.').waitFor()
    await about.getByText(/^Última verificação: \d\d\/\d\d \d\d:\d\d \(automática\) — versão 0\.2\.0 disponível\.$/).waitFor()
    await about.getByText(/^Aviso adiado até \d\d\/\d\d \d\d:\d\d\./).waitFor()
    await about.getByRole('button', { name: 'Ver a atualização 0.2.0' }).click() // an asked check shows the notice again
    await notice.getByText('Nova versão disponível: KolmiPro Desktop 0.2.0').waitFor()
    // Escape closes the dialog on top only: the notice, then the about dialog under it
    await p.keyboard.press('Escape')
    await notice.waitFor({ state: 'detached' })
    assert.equal(await about.getByText('Versão instalada: 0.1.4-beta').count(), 1)
    await p.keyboard.press('Escape')
    await about.waitFor({ state: 'detached' })
    assert.equal(await p.evaluate(() => window.__pwned), undefined)
    await p.close()
  })

  it('clears every stored artwork and leaves the open tab; a reload restores nothing', async () => {
    await openEmpty(page(), s.url)
    page().on('dialog', (d) => void d.accept()) // leaving with unsaved work asks first
    const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
    await chooser.setFiles(drawn('cliente.png'))
    await page().locator('.image-name', { hasText: 'cliente.png' }).waitFor()
    await menu('Arquivo', 'Salvar projeto neste navegador')
    await page().locator('.session-badge').getByText(/^Salvo às/).waitFor()
    const before = await storedCounts()
    assert.ok(before.projetos >= 1 && before.sessao >= 3, JSON.stringify(before)) // a project; the manifest, a file and a tab

    await menu('Arquivo', 'Apagar trabalhos guardados…')
    await dialog().getByText('As abas abertas continuam aqui até você fechá-las', { exact: false }).waitFor()
    await dialog().getByRole('button', { name: 'Apagar trabalhos guardados' }).click()
    await page().getByText('Trabalhos guardados apagados: nenhuma arte fica guardada neste navegador.').waitFor()
    assert.deepEqual(await storedCounts(), { projetos: 0, sessao: 0 })
    assert.equal(await page().locator('.tab .tab-name').textContent(), 'cliente.png')

    await page().reload()
    await page().locator('.empty-viewer').waitFor()
    await page().waitForTimeout(1000) // time for a restore or the projects list, if anything were left
    assert.equal(await page().locator('.tab').count(), 0)
    assert.equal(await page().locator('.projects').count(), 0)
    assert.deepEqual(await storedCounts(), { projetos: 0, sessao: 0 })
  })
})
