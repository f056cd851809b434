// The halftone stage's own tools in Chromium: the plan's mask (worker and page give the engine's
// diagnostic, whose classes are the plan's statistics; the comparison draws those pixels right of the
// divider, and offers no mask for a plan of dots alone), the eyedropper that picks the removal colour
// from the original, the print-size buttons of the zoom toolbar, and the outcome of the image's
// background removal in the panel.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { join } from 'node:path'
import { it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { dir, drawn } from './support/fixtures.mjs'
import { startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)
const page = () => s.b.page
const panel = () => page().locator('.ht-panel')
const bar = () => page().getByRole('toolbar', { name: 'Visualizar' })

// A red disc, a blue and a dark grey block on black (the fabric's colour): flat colours only, and no
// gamma or chromaticity chunks, so the decoded pixels are the drawn ones.
function flatArt() {
  const path = join(dir, 'chapada.png')
  execFileSync('convert', ['-size', '600x400', 'xc:#000000', '-fill', '#dd3333', '-draw', 'circle 420,200 420,90', '-fill', '#224466', '-draw', 'rectangle 40,40 200,160', '-fill', '#3a3a3a', '-draw', 'rectangle 40,240 200,360', '-define', 'png:exclude-chunk=gAMA,cHRM,sRGB,bKGD', path])
  return path
}

const CLASSES = { removed: [229, 25, 94], transition: [250, 176, 5], solid: [34, 168, 109] }

async function openInHalftone(file) {
  await page().goto(s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(file)
  await page().locator('.image-name').waitFor()
  await page().locator('.rail-tool', { hasText: 'Halftone' }).click()
  await panel().waitFor()
  await page().locator('.status-right', { hasText: 'Pronto' }).waitFor()
}

it('gives the engine\'s mask of the plan from the worker and from the page, its classes counted as the plan\'s statistics', async () => {
  await page().goto(`${s.url}halftone.html`)
  const r = await page().evaluate(async (classes) => {
    const { ht } = window
    const source = ht.drawnSource(480)
    const client = ht.newClient()
    const out = []
    for (const over of [{ processing: 'selective' }, { processing: 'remove', levelBlack: 60 }, { processing: 'black', blackTolerance: 60 }, { processing: 'original' }]) {
      const settings = ht.settings({ ...over, widthCm: 20 })
      const inWorker = await client.build(source, settings, 15)
      const inPage = await ht.buildInPage(source, settings, 15)
      const a = await client.mask(inWorker.data.pid)
      const b = await ht.pageMask(inPage.data.pid)
      const px = new Uint8Array(a.data)
      const counts = { removed: 0, transition: 0, solid: 0, clear: 0, other: 0 }
      for (let i = 0; i < px.length; i += 4) {
        const name = px[i + 3] === 0 ? 'clear' : Object.keys(classes).find((k) => classes[k].every((v, c) => px[i + c] === v) && px[i + 3] === 255)
        counts[name ?? 'other']++
      }
      const st = inWorker.data.plan.stats
      out.push({
        mode: over.processing,
        same: (await ht.digest(a.data)) === (await ht.digest(b.data)),
        size: [a.width, a.height],
        analysis: [inWorker.data.plan.analysis.w, inWorker.data.plan.analysis.h],
        counts,
        stats: { removed: st.removed ?? 0, transition: st.transition, solid: st.solid, clear: a.width * a.height - st.pixels, other: 0 },
      })
    }
    const dots = await client.build(source, ht.settings({ processing: 'mono', lpi: 20 }), 15)
    const refused = await client.mask(dots.data.pid).then(() => 'mask', (e) => e.message)
    client.dispose()
    return { out, refused }
  }, CLASSES)
  for (const m of r.out) {
    assert.equal(m.same, true, `${m.mode}: worker and page`)
    assert.deepEqual(m.size, m.analysis, m.mode)
    assert.deepEqual(m.counts, m.stats, m.mode)
  }
  // Each class shows up somewhere across the modes, so the comparison above means something.
  for (const k of ['removed', 'transition', 'solid']) assert.ok(r.out.some((m) => m.counts[k] > 1000), k)
  assert.equal(r.refused, 'Este halftone é só de pontos: não tem máscara.')
})

/** The stage canvas's pixels counted by diagnostic class. */
const stageClasses = () =>
  page().evaluate((classes) => {
    const c = document.querySelector('.halftone-viewer canvas')
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data
    const counts = { removed: 0, transition: 0, solid: 0 }
    for (let i = 0; i < px.length; i += 4)
      for (const k of Object.keys(classes)) if (classes[k].every((v, ch) => px[i + ch] === v) && px[i + 3] === 255) counts[k]++
    return counts
  }, CLASSES)

it('shows the mask right of the comparison\'s divider, unsmoothed, and offers none for a plan of dots', async () => {
  await openInHalftone(flatArt())
  // The header's "Comparar" opens the halftone's own comparison, and "Arte" its result.
  const header = page().getByRole('group', { name: 'Visualização' })
  const pressed = (b) => b.getAttribute('aria-pressed')
  await header.getByRole('button', { name: 'Comparar' }).click()
  assert.deepEqual([await pressed(bar().getByRole('button', { name: 'Comparação' })), await pressed(header.getByRole('button', { name: 'Comparar' }))], ['true', 'true'])
  await header.getByRole('button', { name: 'Arte' }).click()
  assert.equal(await pressed(bar().getByRole('button', { name: 'Resultado' })), 'true')
  await header.getByRole('button', { name: 'Comparar' }).click()
  const side = bar().getByLabel('À direita')
  assert.deepEqual(await side.locator('option').allTextContents(), ['Resultado', 'Máscara'])
  await side.selectOption({ label: 'Máscara' })
  await page().locator('.compare-label.right', { hasText: 'Máscara' }).waitFor()
  // The divider to the left edge: the whole art is the mask.
  const divider = page().getByRole('slider', { name: 'Divisória da comparação' })
  for (let i = 0; i < 6; i++) await divider.press('Shift+ArrowLeft')
  let shown
  for (let tries = 0; tries < 50; tries++) {
    shown = await stageClasses()
    if (shown.removed + shown.transition + shown.solid > 10_000) break
    await page().waitForTimeout(100)
  }
  await page().screenshot({ path: join(dir, 'halftone-mascara.png') })
  // The engine's statistics of the plan on screen, as "Detalhes do processamento" lists them.
  const details = page().locator('.ht-details')
  const stat = async (label) => {
    const row = details.locator('div').filter({ has: page().locator('dt', { hasText: new RegExp(`^${label}$`) }) })
    return Number((await row.locator('dd').textContent()).replace('%', '').replace(',', '.'))
  }
  const expected = { removed: await stat('Removido'), transition: await stat('Reticulado \\(transição\\)'), solid: await stat('Preservado \\(sólido\\)') }
  const total = shown.removed + shown.transition + shown.solid
  for (const k of Object.keys(expected)) {
    // Nearest-neighbour scaling keeps each class's share up to the edges of the scaled pixels.
    assert.ok(Math.abs((shown[k] / total) * 100 - expected[k]) < 1.5, `${k}: ${JSON.stringify({ shown, expected })}`)
  }
  assert.ok(expected.removed > 20 && expected.solid > 5, JSON.stringify(expected))

  await page().evaluate(() => window.kp.setLive({ processing: 'mono', lpi: 20 }))
  await page().locator('.status-right', { hasText: 'Atualizando os pontos…' }).waitFor()
  await page().locator('.status-right', { hasText: 'Pronto' }).waitFor()
  await page().locator('.compare-label.right', { hasText: 'Resultado' }).waitFor()
  assert.equal(await bar().getByLabel('À direita').count(), 0)
  assert.deepEqual(await stageClasses(), { removed: 0, transition: 0, solid: 0 })
  assert.deepEqual(s.b.errors, [])
})

/** The centre of the canvas pixels of colour `rgb` in the left half of the stage, in page coordinates. */
const colourOnStage = (rgb) =>
  page().evaluate((rgb) => {
    const c = document.querySelector('.halftone-viewer canvas')
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data
    let sx = 0, sy = 0, n = 0
    for (let y = 0; y < c.height; y++)
      for (let x = 0; x < c.width / 2; x++) {
        const i = (y * c.width + x) * 4
        if (px[i] === rgb[0] && px[i + 1] === rgb[1] && px[i + 2] === rgb[2]) (sx += x), (sy += y), n++
      }
    const r = c.getBoundingClientRect()
    return n < 100 ? null : { x: r.left + ((sx / n) * r.width) / c.width, y: r.top + ((sy / n) * r.height) / c.height }
  }, rgb)

it('picks the removal colour from the original with the eyedropper, which Escape cancels', async () => {
  await openInHalftone(flatArt())
  const viewer = page().locator('.halftone-viewer .zoom-viewer')
  const banner = page().getByText('Clique na imagem para escolher a cor a remover')
  const toolbarButton = page().locator('.zoom-toolbar').getByRole('button', { name: 'Conta-gotas' })
  // From the panel's card: the view turns to the comparison and the cursor to a crosshair.
  await panel().locator('.ht-card', { hasText: 'Cor que vira pontos' }).getByRole('button', { name: 'Conta-gotas' }).click()
  await banner.waitFor()
  assert.equal(await bar().getByRole('button', { name: 'Comparação' }).getAttribute('aria-pressed'), 'true')
  assert.equal(await toolbarButton.getAttribute('aria-pressed'), 'true')
  assert.equal(await viewer.evaluate((e) => getComputedStyle(e).cursor), 'crosshair')
  await page().keyboard.press('Escape')
  await banner.waitFor({ state: 'detached' })
  assert.equal(await toolbarButton.getAttribute('aria-pressed'), 'false')
  assert.notEqual(await viewer.evaluate((e) => getComputedStyle(e).cursor), 'crosshair')

  // From the zoom toolbar; a point outside the art picks nothing and keeps the eyedropper on.
  await toolbarButton.click()
  await banner.waitFor()
  const box = await viewer.boundingBox()
  await page().mouse.click(box.x + box.width / 2, box.y + box.height - 8)
  await page().locator('.action-bar', { hasText: 'Esse ponto é transparente ou fica fora da arte: escolha outro.' }).waitFor()
  assert.equal(await toolbarButton.getAttribute('aria-pressed'), 'true')

  // The blue block of the original, left of the divider.
  const at = await colourOnStage([0x22, 0x44, 0x66])
  assert.ok(at, 'the blue block is on the stage')
  await page().mouse.move(at.x, at.y)
  await page().locator('.eyedropper-chip', { hasText: '#224466' }).waitFor()
  await page().screenshot({ path: join(dir, 'halftone-conta-gotas.png') })
  await page().mouse.click(at.x, at.y)
  await page().locator('.action-bar', { hasText: 'Cor a remover: #224466. Ajuste a tolerância para incluir tons parecidos.' }).waitFor()
  await banner.waitFor({ state: 'detached' })
  const cfg = await page().evaluate(() => window.kp.live())
  assert.deepEqual([cfg.removeColor, cfg.followShirt, cfg.processing], ['#224466', false, 'selective'])
  await panel().getByText('Pontos em #224466 (escolhida)').waitFor()
  assert.deepEqual(s.b.errors, [])
})

/** Whether the stage's centre pixel is within 3 of `rgb` on every channel. */
const centreIs = (rgb) =>
  page().evaluate((rgb) => {
    const c = document.querySelector('.halftone-viewer canvas')
    const px = c.getContext('2d').getImageData(Math.floor(c.width / 2), Math.floor(c.height / 2), 1, 1).data
    return rgb.every((v, i) => Math.abs(px[i] - v) <= 3)
  }, rgb)

/** The visible world's width in cm, from the scale bar's "Janela: w × h cm". */
const windowWidthCm = async () => Number((await page().locator('.halftone-viewer').getByText(/^Janela:/).textContent()).match(/Janela: ([\d,]+)/)[1].replace(',', '.'))

it('opens the real dots at print size about the centre shown with "1:1", and "1:1 · 300 DPI" zooms back to print size', async () => {
  await openInHalftone(flatArt())
  const toolbar = page().locator('.zoom-toolbar')
  const viewer = page().locator('.halftone-viewer .zoom-viewer')
  await toolbar.getByRole('button', { name: '2×' }).click()
  await page().waitForTimeout(300)
  // Drag the blue block (solid in the result) to the middle of the stage; the middle of the art is black.
  const blue = [0x22, 0x44, 0x66]
  const at = await page().evaluate((rgb) => {
    const c = document.querySelector('.halftone-viewer canvas')
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data
    let sx = 0, sy = 0, n = 0
    for (let i = 0; i < px.length; i += 4) if (rgb.every((v, k) => px[i + k] === v)) (sx += (i / 4) % c.width), (sy += Math.floor(i / 4 / c.width)), n++
    const r = c.getBoundingClientRect()
    return n < 100 ? null : { x: r.left + ((sx / n) * r.width) / c.width, y: r.top + ((sy / n) * r.height) / c.height }
  }, blue)
  assert.ok(at, 'the blue block is in the result')
  const box = await viewer.boundingBox()
  await page().mouse.move(at.x, at.y)
  await page().mouse.down()
  await page().mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 8 })
  await page().mouse.up()
  await page().waitForTimeout(300)
  assert.equal(await centreIs(blue), true, 'the blue block is in the middle before "1:1"')

  await toolbar.getByRole('button', { name: '1:1', exact: true }).click()
  await bar().getByText('Pontos em tamanho de impressão, 300 DPI').waitFor()
  assert.equal(await bar().getByRole('button', { name: 'Pontos reais' }).getAttribute('aria-pressed'), 'true')
  await page().waitForTimeout(300)
  // One print pixel at 300 DPI per device pixel: the stage shows its width in pixels over 300/2,54 px per cm.
  const printWidth = box.width / (300 / 2.54)
  assert.ok(Math.abs((await windowWidthCm()) - printWidth) < 0.02 * printWidth, `${await windowWidthCm()} cm against ${printWidth}`)
  assert.equal(await centreIs(blue), true, 'the same centre at print size')

  await toolbar.getByRole('button', { name: 'Diminuir zoom' }).click()
  await page().waitForTimeout(200)
  assert.ok((await windowWidthCm()) > 1.3 * printWidth)
  await toolbar.getByRole('button', { name: '1:1 · 300 DPI' }).click()
  await page().waitForTimeout(200)
  assert.ok(Math.abs((await windowWidthCm()) - printWidth) < 0.02 * printWidth, `${await windowWidthCm()} cm against ${printWidth}`)
  assert.deepEqual(s.b.errors, [])
})

it('tells in "Fundo da imagem" which colour the background removal took, or why it took none', async () => {
  for (const [file, line] of [
    [flatArt(), 'Fundo #000000 removido.'],
    [drawn('transparente.png', '300x200'), 'A imagem já tem fundo transparente.'],
  ]) {
    await openInHalftone(file)
    await panel().locator('.ht-advanced > summary').click()
    const card = panel().locator('.ht-card', { hasText: 'Fundo da imagem' })
    assert.equal(await card.getByRole('status').count(), 0, 'nothing to tell while removal is off')
    await card.getByLabel('Remover o fundo da imagem').check()
    await card.getByRole('status').filter({ hasText: line }).waitFor()
  }
  assert.deepEqual(s.b.errors, [])
})
