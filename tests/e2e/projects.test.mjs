// Saved projects in the browser's database: save with Ctrl+S, reload, list, reopen with the stored
// state; a corrupted record is skipped and the others still listed.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { drawn } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)

const list = () => s.b.page.locator('.projects')

it('saves, lists after a reload and reopens a project with its state; bad records are skipped', async () => {
  const { page } = s.b
  await page.goto(s.url)
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('.empty-viewer').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(drawn('logo.png'))
  await page.locator('.image-name').getByText('logo.png').waitFor()
  await page.keyboard.press('Control+s')
  await page.getByText('Projeto salvo neste navegador (não vai para a nuvem).').waitFor()
  await page.waitForTimeout(4500) // the automatic draft follows 4 s after the last change

  // A project whose state has a crop and an applied halftone, and two broken records, written
  // straight into the database as another version of the studio (or a damaged disk) could leave them.
  const png = [...readFileSync(drawn('outra.png'))]
  await page.evaluate(async (bytes) => {
    const db = await new Promise((ok, fail) => {
      const r = indexedDB.open('kolmipro-projetos', 2)
      r.onsuccess = () => ok(r.result)
      r.onerror = () => fail(r.error)
    })
    const file = new Blob([new Uint8Array(bytes)], { type: 'image/png' })
    const state = { cfg: { widthCm: 30 }, cut: { recipe: { ops: [], strokes: [], refine: {} }, applied: false }, frame: { x: 0.25, y: 0, w: 0.5, h: 1 }, ht: { applied: true, cfg: { lpi: 40 } } }
    const t = db.transaction('projetos', 'readwrite').objectStore('projetos')
    t.put({ id: 'p-velho-aaaa', doc: { v: 1, name: 'Camiseta do time', savedAt: 1000, state }, file, fileName: 'outra.png' })
    t.put({ id: 'p-ruim-bbbb', doc: { v: 1, state: 'quebrado' }, file, fileName: 'x.png' })
    t.put({ id: 'p-sem-arquivo', doc: { v: 1, name: 'sem arquivo', state }, fileName: 'y.png' })
    await new Promise((ok) => (t.transaction.oncomplete = ok))
    // the working session is left out: the reload must start on the projects list, not on the open tab
    const session = db.transaction('sessao', 'readwrite')
    session.objectStore('sessao').clear()
    await new Promise((ok) => (session.oncomplete = ok))
  }, png)

  await page.reload()
  await list().waitFor()
  const names = await list().locator('.project-name').allTextContents()
  assert.equal(names[0], 'Continuar de onde parou')
  assert.match(names[1], /^logo · \d\d\/\d\d\/\d{4} \d\d:\d\d$/)
  assert.equal(names[2], 'Camiseta do time')
  assert.equal(names.length, 3)
  await list().getByText('2 projetos salvos não puderam ser lidos e foram ignorados.').waitFor()

  await list().getByText('Camiseta do time').click()
  await page.getByText('Projeto aberto.').first().waitFor()
  assert.equal(await page.locator('.tab.active .tab-name').textContent(), 'outra.png')
  // the stored state became the committed one: crop and halftone, as a new version after the original
  await page.getByRole('menuitem', { name: 'Editar' }).or(page.getByRole('button', { name: 'Editar' })).first().click()
  await page.getByText('Versões da imagem…').click()
  await page.getByText('Recortada + halftone', { exact: false }).first().waitFor()
})
