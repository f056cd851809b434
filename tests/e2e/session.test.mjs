// The working session in Chromium: open tabs come back after a reload and after the browser is
// killed while it writes; hostile stored records are skipped; a second window is a reader until the
// first closes.
import assert from 'node:assert/strict'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before, describe, it } from 'node:test'
import { browserPid, launchProfile } from './support/browser.mjs'
import { drawn } from './support/fixtures.mjs'
import { startServer } from './support/server.mjs'

const KILL_RUNS = Number(process.env.KP_SESSION_KILL_RUNS ?? 4)

let server, url, profile
before(async () => {
  ;({ server, url } = await startServer())
  profile = await mkdtemp(join(tmpdir(), 'kp-session-'))
})
after(async () => {
  server?.close()
  await rm(profile, { recursive: true, force: true })
})

const launch = () => launchProfile(profile)

const names = (page) => page.locator('.tab .tab-name').allTextContents()
const badge = (page) => page.locator('.session-badge')

async function openArts(page, files) {
  for (const [i, f] of files.entries()) {
    const button = page.locator('.image-panel').getByRole('button', { name: i ? 'Abrir outra arte' : 'Enviar imagem' })
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), button.click()])
    await chooser.setFiles(drawn(f))
    await page.locator('.image-name', { hasText: f }).waitFor()
  }
}

async function rename(page, name) {
  await page.locator('.tab.active').dblclick()
  await page.locator('.tab-rename').fill(name)
  await page.keyboard.press('Enter')
}

async function crop(page) {
  await page.locator('.rail-tool', { hasText: 'Recortar' }).click()
  await page.locator('.crop-draft').waitFor() // the editor opens by itself on the whole image
  const box = await page.locator('.crop-draft').boundingBox()
  await page.mouse.move(box.x + box.width, box.y + box.height)
  await page.mouse.down()
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 4 })
  await page.mouse.up()
  await page.getByRole('button', { name: '✓ Aplicar recorte' }).click()
  await page.locator('.action-status').getByText('Recorte aplicado.').waitFor()
}

const saved = (page) => badge(page).getByText(/^Salvo às \d\d:\d\d$/).waitFor()

describe('session', () => {
  it('brings the tabs back after a reload with their crop and names', async () => {
    const { context, page } = await launch()
    try {
      await page.goto(url)
      await openArts(page, ['um.png', 'dois.png', 'tres.png'])
      await crop(page)
      await page.locator('.tab', { hasText: 'dois.png' }).click()
      await page.locator('.image-name', { hasText: 'dois.png' }).waitFor()
      await rename(page, 'segunda')
      await saved(page)
      await page.reload()
      await page.getByText('As 3 artes da sessão anterior voltaram.').waitFor()
      assert.deepEqual(await names(page), ['um.png', 'segunda', 'tres.png'])
      assert.equal(await page.locator('.tab.active .tab-name').textContent(), 'segunda')
      await page.locator('.tab', { hasText: 'tres.png' }).click()
      await page.locator('.tab.active', { hasText: 'tres.png' }).waitFor()
      await page.getByText(/do arquivo original \(\d+% da largura × \d+% da altura\)/).first().waitFor()
    } finally {
      await context.close()
    }
  })

  it('skips a hostile stored tab and restores the rest', async () => {
    const { context, page } = await launch()
    try {
      await page.goto(url)
      await page.locator('.tab').nth(2).waitFor()
      await page.evaluate(async () => {
        const db = await new Promise((ok, fail) => {
          const r = indexedDB.open('kolmipro-projetos', 2)
          r.onsuccess = () => ok(r.result)
          r.onerror = () => fail(r.error)
        })
        const t = db.transaction('sessao', 'readwrite').objectStore('sessao')
        const m = await new Promise((ok) => (t.get('session').onsuccess = (e) => ok(e.target.result)))
        const [a, b] = m.tabs
        t.put({ id: `tab-${a.id}`, epoch: m.epoch, value: JSON.parse('{"__proto__": {"x": 1}, "state": {"cfg": {"widthCm": "muito", "lpi": 1e300}, "frame": {"x": -5}}, "extra": {"stage": 42, "versions": {"list": [{"id": -1}]}}}') })
        t.delete(`file-${b.id}`) // a missing file
        await new Promise((ok) => (t.transaction.oncomplete = ok))
      })
      await page.reload()
      await page.getByText('As 2 artes da sessão anterior voltaram.').waitFor()
      assert.deepEqual(await names(page), ['um.png', 'tres.png'])
      assert.equal(await page.evaluate(() => ({}).x), undefined)
    } finally {
      await context.close()
    }
  })

  it('a second window is a reader until the first closes', async () => {
    const { context, page } = await launch()
    try {
      await page.goto(url)
      await page.getByText('As 2 artes da sessão anterior voltaram.').waitFor()
      const second = await context.newPage()
      await second.goto(url)
      await openArts(second, ['quatro.png'])
      await badge(second).getByText('Outra aba guarda a sessão').waitFor()
      await second.getByText('Outra aba do navegador já guarda a sessão do KolmiPro', { exact: false }).waitFor()
      await page.close({ runBeforeUnload: false })
      // the reader becomes the writer and keeps its own work, the stored tabs beside it
      await saved(second)
      assert.deepEqual(await names(second), ['quatro.png', 'um.png', 'tres.png'])
      await second.reload()
      await second.getByText('As 3 artes da sessão anterior voltaram.').waitFor()
    } finally {
      await context.close()
    }
  })

  it(`comes back after the browser is killed while it writes (${KILL_RUNS} runs)`, async () => {
    let restored = 0
    for (let run = 0; run < KILL_RUNS; run++) {
      const { context, page } = await launch()
      await page.goto(url)
      await page.getByText(/artes? da sessão anterior/).waitFor()
      const before = await names(page)
      await rename(page, `nome ${run}`)
      await page.waitForTimeout(Math.floor(Math.random() * 900))
      process.kill(browserPid(profile), 'SIGKILL')
      await context.close().catch(() => {})
      const again = await launch()
      await again.page.goto(url)
      await again.page.getByText('As 3 artes da sessão anterior voltaram.').waitFor()
      const after = await names(again.page)
      // either the rename was stored or the previous state is intact; never a mixture or nothing
      assert.ok(after.includes(`nome ${run}`) || after.join() === before.join(), `${before} -> ${after}`)
      restored++
      await again.context.close()
    }
    assert.equal(restored, KILL_RUNS)
  })
})
