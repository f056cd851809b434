// The onboarding in Chromium as a new user meets it: the invitation on the first start only, the
// tutorial's steps (the tool each step opens, keys, Escape back to the tool that was open), "Como usar
// o estúdio" and the shortcuts dialog's "Ver o tutorial", and a tool's first-visit tip shown once ever.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer, undefined, { tour: true })
const page = () => s.b.page
const card = () => page().locator('.tour-card')
const stored = (key) => page().evaluate((k) => JSON.parse(localStorage.getItem(k) ?? 'null'), key)

describe('onboarding', () => {
  it('invites once, walks the steps and returns to the tool that was open', async () => {
    await openEmpty(page(), s.url)
    const invitation = page().locator('.tour-invitation')
    await invitation.getByText('Conheça a KolmiPro').waitFor()
    assert.equal((await stored('bv-halftone-tour')).status, 'seen')
    await invitation.getByRole('button', { name: 'Conhecer ferramenta' }).click()

    await card().getByText('Passo 1 de 6').waitFor()
    assert.equal(await card().locator('h2').textContent(), 'Envie sua imagem')
    assert.equal(await card().getByRole('button', { name: 'Voltar' }).count(), 0)
    await card().getByRole('button', { name: 'Próximo' }).click()
    await card().getByText('Passo 2 de 6').waitFor()
    await page().keyboard.press('ArrowRight')
    await card().getByText('Passo 3 de 6').waitFor()
    assert.equal(await page().locator('.studio').getAttribute('data-tool'), 'fundo') // the step opened its tool
    // the highlighted element is the panel, and the card stands inside the window
    const hole = await page().locator('.tour-hole').boundingBox()
    const panel = await page().locator('.panel').boundingBox()
    assert.ok(Math.abs(hole.x - (panel.x - 4)) < 1 && Math.abs(hole.width - (panel.width + 8)) < 1)
    const box = await card().boundingBox()
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= 1440 && box.y + box.height <= 900)
    await page().keyboard.press('ArrowLeft')
    await card().getByText('Passo 2 de 6').waitFor()
    await page().keyboard.press('Escape')
    await card().waitFor({ state: 'detached' })
    assert.equal(await page().locator('.studio').getAttribute('data-tool'), 'imagem')
    assert.equal((await stored('bv-halftone-tour')).status, 'skipped')

    await page().reload()
    await page().locator('.studio').waitFor()
    await page().waitForTimeout(300)
    assert.equal(await page().locator('.tour-invitation').count(), 0) // once only
  })

  it('opens from "Como usar o estúdio" and from the shortcuts list, and completes', async () => {
    await page().locator('.menu-top', { hasText: 'Ajuda' }).click()
    await page().getByRole('menuitem', { name: 'Como usar o estúdio' }).click()
    await card().getByText('Passo 1 de 6').waitFor()
    for (let i = 1; i < 6; i++) await card().getByRole('button', { name: 'Próximo' }).click()
    assert.equal(await card().locator('h2').textContent(), 'Exporte quando quiser')
    await card().getByRole('button', { name: 'Concluir' }).click()
    await card().waitFor({ state: 'detached' })
    assert.equal((await stored('bv-halftone-tour')).status, 'completed')

    await page().keyboard.press('?')
    await page().getByRole('button', { name: 'Ver o tutorial' }).click()
    await card().getByText('Passo 1 de 6').waitFor()
    await card().getByRole('button', { name: 'Pular tutorial' }).click()
    await card().waitFor({ state: 'detached' })
  })

  it("shows a tool's first-visit tip once ever, with an image open", async () => {
    await page().getByRole('button', { name: 'Usar imagem de exemplo' }).first().click()
    await page().locator('.image-name').waitFor()
    const rail = (label) => page().locator('.rail-tool', { hasText: label })
    await rail('Recortar').click()
    const tip = page().locator('.first-visit-tip')
    await tip.getByText('Arraste as alças para selecionar a área que deseja manter.').waitFor()
    assert.deepEqual(await stored('bv-halftone-tips'), ['recorte'])
    await rail('Imagem').click()
    await tip.waitFor({ state: 'detached' }) // leaving the tool takes it away
    await rail('Recortar').click()
    await page().waitForTimeout(200)
    assert.equal(await tip.count(), 0) // never again, though it was not closed
    await rail('Halftone').click()
    await tip.getByText('Comece pelo ajuste recomendado.', { exact: false }).waitFor()
    await tip.getByRole('button', { name: 'Fechar dica' }).click()
    await tip.waitFor({ state: 'detached' })
  })
})
