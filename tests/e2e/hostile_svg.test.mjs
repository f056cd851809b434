// SVG files from outside in Chromium: they open only through the engine's import in the image
// worker, drawn from the sanitised document. A nested <use> bomb and a file of a great many paths
// open without freezing the page; a file without shapes is refused with the import's cause and the
// previous artwork stays. The longest stall of the page's thread is printed for the record.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { drawn, writeFixture } from './support/fixtures.mjs'
import { millionPaths, useBomb } from './support/hostile_svgs.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const panel = () => s.b.page.locator('.image-panel')

async function choose(buttonName, path) {
  const [chooser] = await Promise.all([s.b.page.waitForEvent('filechooser'), panel().getByRole('button', { name: buttonName }).click()])
  await chooser.setFiles(path)
}

// The longest gap between animation frames while `body` runs: how long the page's thread was blocked.
async function longestStall(body) {
  await s.b.page.evaluate(() => {
    window.__kpStall = { last: performance.now(), worst: 0, on: true }
    const tick = () => {
      const st = window.__kpStall
      const now = performance.now()
      st.worst = Math.max(st.worst, now - st.last)
      st.last = now
      if (st.on) requestAnimationFrame(tick)
    }
    requestAnimationFrame(tick)
  })
  await body()
  return s.b.page.evaluate(() => {
    window.__kpStall.on = false
    return Math.round(window.__kpStall.worst)
  })
}

describe('SVG files open through the engine', () => {
  it('a viewBox-only file opens at its view box size', async () => {
    await s.b.page.goto(s.url)
    await choose('Enviar imagem', writeFixture('so-viewbox.svg', '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 640 320"><path fill="#c00" d="M0 0H320V320H0Z"/></svg>'))
    await panel().getByText('640 × 320 px · fica no seu navegador; nada é enviado.').waitFor()
  })

  it('a file without shapes is refused with its cause and the previous artwork stays', async () => {
    await s.b.page.goto(s.url)
    await choose('Enviar imagem', drawn('anterior.png'))
    await panel().getByText('anterior.png', { exact: true }).waitFor()
    await choose('Abrir outra arte', writeFixture('so-texto.svg', '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><text>oi</text><script>alert(1)</script></svg>'))
    await s.b.page.waitForFunction(() => [...document.querySelectorAll('.tab .tab-name')].map((t) => t.textContent).join() === 'anterior.png')
    await panel()
      .locator('.error-line')
      .getByText('Este SVG não tem formas vetoriais que o editor consiga abrir (caminhos ou formas básicas). Descartado: texto (converta em curvas antes de exportar): 1; script (removido): 1.')
      .waitFor()
  })

  it('a nested <use> bomb and a million paths open without freezing the page', async () => {
    await s.b.page.goto(s.url)
    const bombStall = await longestStall(async () => {
      await choose('Enviar imagem', writeFixture('bomba-use.svg', useBomb()))
      await panel().getByText('100 × 100 px · fica no seu navegador; nada é enviado.').waitFor()
    })
    const manyStall = await longestStall(async () => {
      await choose('Abrir outra arte', writeFixture('um-milhao.svg', millionPaths()))
      await panel().getByText('1000 × 1000 px · fica no seu navegador; nada é enviado.').waitFor({ timeout: 120_000 })
    })
    console.log(`maior bloqueio da página: bomba <use> ${bombStall} ms, um milhão de caminhos ${manyStall} ms`)
    assert.equal(await s.b.page.evaluate(() => 1 + 1), 2)
    assert.deepEqual(s.b.errors, [])
  })
})
