// The tool rail in Chromium: its catalogue groups, the search (results, the empty answer, Enter and
// Escape), the group filter, the collapsed state kept across reloads and followed by a second window,
// its default by window width, and every tool within reach in a 1024 × 640 window.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const page = () => s.b.page
const rail = (p = page()) => p.locator('.tool-rail')
const search = () => rail().locator('.rail-search')
const headings = () => rail().locator('.rail-heading').allTextContents()
const labels = () => rail().locator('.rail-tool .rail-label').allTextContents()
const collapse = (p = page()) => rail(p).locator('.rail-collapse')
const storedPref = () => page().evaluate(() => localStorage.getItem('kolmipro.rail'))

describe('tool rail', () => {
  it('groups the tools, searches them and filters by group', async () => {
    await page().setViewportSize({ width: 1440, height: 900 })
    await openEmpty(page(), s.url)
    assert.equal(await collapse().getAttribute('aria-expanded'), 'true') // wide window, nothing stored: expanded
    assert.deepEqual(await headings(), ['Geral', 'DTF', 'Silk'])
    assert.deepEqual(await labels(), ['Imagem', 'Remover fundo', 'Recortar', 'Vetorizar', 'Mockup', 'Halftone', 'Gang Sheet', 'Separar cores'])
    const tip = await rail().getByRole('button', { name: 'Halftone', exact: true }).getAttribute('title')
    assert.equal(tip, 'Crie retículas para sua arte. Requer uma imagem.\nDTF · Silk')

    await search().fill('bobina')
    assert.deepEqual(await headings(), ['Resultados'])
    assert.equal((await labels())[0], 'Gang Sheet')
    await search().fill('xyz')
    assert.equal(await rail().locator('.rail-tool').count(), 0)
    assert.equal(await rail().locator('.rail-empty').textContent(), 'Nenhuma ferramenta para “xyz”. Tente “fundo”, “vetor”, “bobina” ou “fotolito”.')
    await page().keyboard.press('Escape')
    assert.equal(await search().inputValue(), '')
    assert.deepEqual(await headings(), ['Geral', 'DTF', 'Silk'])

    await search().fill('RETICULA')
    await page().keyboard.press('Enter') // the first result opens and the query is cleared
    assert.equal(await page().locator('.studio').getAttribute('data-tool'), 'halftone')
    assert.equal(await search().inputValue(), '')

    await rail().getByRole('button', { name: 'DTF', exact: true }).click()
    assert.deepEqual(await headings(), ['DTF', 'Outras ferramentas'])
    assert.equal((await labels()).at(-1), 'Separar cores')
    await rail().getByRole('button', { name: 'Todas' }).click()

    // arrows move among the tools, wrapping; Home and End reach the ends
    await rail().getByRole('button', { name: 'Imagem', exact: true }).focus()
    await page().keyboard.press('ArrowUp')
    assert.equal(await page().evaluate(() => document.activeElement.getAttribute('aria-label')), 'Separar cores')
    await page().keyboard.press('ArrowDown')
    await page().keyboard.press('End')
    await page().keyboard.press('ArrowDown')
    assert.equal(await page().evaluate(() => document.activeElement.getAttribute('aria-label')), 'Imagem')
  })

  it('keeps the collapsed state across reloads and in every window', async () => {
    await page().setViewportSize({ width: 1440, height: 900 })
    await openEmpty(page(), s.url)
    const other = await page().context().newPage()
    await other.goto(s.url)
    assert.equal(await collapse(other).getAttribute('aria-expanded'), 'true')

    assert.equal(await collapse().getAttribute('title'), 'Recolher: só ícones (mais espaço para o palco)')
    await collapse().click()
    assert.equal(await collapse().getAttribute('aria-expanded'), 'false')
    assert.equal(await collapse().getAttribute('title'), 'Expandir: mostrar os nomes das ferramentas')
    assert.equal(await storedPref(), 'collapsed')
    assert.equal(await search().count(), 0)
    assert.equal(await rail().locator('.rail-label').first().isVisible(), false)
    await rail(other).locator('.rail-search').waitFor({ state: 'detached' }) // the other window follows
    assert.equal(await collapse(other).getAttribute('aria-expanded'), 'false')
    await other.close()

    await page().reload()
    assert.equal(await collapse().getAttribute('aria-expanded'), 'false')
    await collapse().click()
    await page().reload()
    assert.equal(await collapse().getAttribute('aria-expanded'), 'true')
    assert.equal(await storedPref(), 'expanded')

    await page().evaluate(() => localStorage.setItem('kolmipro.rail', 'largo')) // unreadable: absent
    await page().setViewportSize({ width: 1024, height: 640 })
    await page().reload()
    assert.equal(await collapse().getAttribute('aria-expanded'), 'false') // narrower than 1280 px
  })

  it('leaves every tool within reach in a 1024 × 640 window, collapsed or expanded', async () => {
    await page().setViewportSize({ width: 1024, height: 640 })
    await openEmpty(page(), s.url)
    for (const expanded of [false, true]) {
      assert.equal(await collapse().getAttribute('aria-expanded'), String(expanded))
      const tools = rail().locator('.rail-tool')
      assert.equal(await tools.count(), 8)
      for (let i = 0; i < 8; i++) {
        await tools.nth(i).scrollIntoViewIfNeeded()
        const box = await tools.nth(i).boundingBox()
        assert.ok(box && box.y >= 0 && box.y + box.height <= 640, `tool ${i} in view`)
      }
      await collapse().scrollIntoViewIfNeeded()
      assert.ok((await collapse().boundingBox()).y + 10 <= 640)
      if (!expanded) await collapse().click()
    }
    await rail().getByRole('button', { name: 'Mockup' }).click()
    assert.equal(await page().locator('.studio').getAttribute('data-tool'), 'camiseta')
  })
})
