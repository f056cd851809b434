// The halftone's live preview in Chromium: the plan worker and the page compute the same plans; the
// exact view's windows are the preview raster's pixels at the same scale; the hybrid SVG drawn by
// Chromium is the engine's print PNG; a storm of builds keeps
// one running and one waiting and only the latest answer is used; and in the studio the stage
// offers its views and backgrounds, with the DTF calibration file from the diagnostics, and the print
// PNG of the applied halftone is made from the plan on screen.
import assert from 'node:assert/strict'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { dir, drawn } from './support/fixtures.mjs'
import { startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)
const page = () => s.b.page

const MODES = [
  { processing: 'selective' },
  { processing: 'mono', inkColor: '#112233', lpi: 20 },
  { processing: 'color', shape: 'diamond', lpi: 30 },
  { processing: 'remove' },
  { processing: 'original' },
]

it('computes the same plan data and preview raster in the worker and in the page', async () => {
  await page().goto(`${s.url}halftone.html`)
  const results = await page().evaluate(async (modes) => {
    const { ht } = window
    const source = ht.drawnSource(640)
    const client = ht.newClient()
    const out = []
    for (const over of modes) {
      const settings = ht.settings({ ...over, widthCm: 20 })
      const inWorker = await client.build(source, settings, 15)
      const inPage = await ht.buildInPage(source, settings, 15)
      const described = async (r) => ({ plan: r.data.plan, scale: r.data.scale, w: r.data.raster.width, h: r.data.raster.height, px: await ht.digest(r.data.raster.data) })
      out.push([await described(inWorker), await described(inPage)])
    }
    client.dispose()
    return out
  }, MODES)
  for (const [i, [worker, inPage]] of results.entries()) {
    assert.deepEqual(worker, inPage, MODES[i].processing)
    assert.equal(worker.w, 1200, MODES[i].processing) // 20 cm long side: the 1200-pixel floor
  }
  assert.ok(results[0][0].plan.dotCount > 0 && results[1][0].plan.dotCount > 0, JSON.stringify(results.map((r) => r[0].plan)))
  assert.equal(results[4][0].plan.dotCount, 0)
})

it('paints windows of the plan that equal the preview raster at its scale, in the worker and in the page', async () => {
  await page().goto(`${s.url}halftone.html`)
  const checks = await page().evaluate(async () => {
    const { ht } = window
    const source = ht.drawnSource(480)
    const client = ht.newClient()
    const out = []
    for (const [place, build, paint] of [
      ['worker', (src, st, h, view) => client.build(src, st, h, view), (pid, w) => client.paint(pid, w)],
      ['page', ht.buildInPage, ht.pageWindow],
    ]) {
      for (const over of [{ processing: 'selective' }, { processing: 'color', lpi: 45 }]) {
        const { data } = await build(source, ht.settings({ ...over, widthCm: 20 }), 15)
        const { width, height } = data.raster
        // A window at an offset of whole raster pixels, as the stage asks when zoomed at that scale.
        const left = 301, top = 157, w = 420, h = 260
        const win = await paint(data.pid, { scale: data.scale, offsetX: left / data.scale, offsetY: top / data.scale, width: w, height: h })
        const full = new Uint8Array(data.raster.data)
        const part = new Uint8Array(win.data)
        let differing = 0
        for (let y = 0; y < h; y++)
          for (let x = 0; x < w * 4; x++) if (part[y * w * 4 + x] !== full[((top + y) * width + left) * 4 + x]) differing++
        const whole = await paint(data.pid, { scale: data.scale, offsetX: 0, offsetY: 0, width, height })
        const inked = part.filter((_, i) => i % 4 === 3 && part[i] > 0).length
        // A build asked for the stage's window at screen resolution answers with that window painted
        // (cells of 3,4 px); for a window where cells would be 1,6 px, with the whole preview raster.
        const view = { scale: 41.3, offsetX: -0.31, offsetY: 1.2, width: 517, height: 333 }
        const built = await build(source, ht.settings({ ...over, widthCm: 20, lpi: 31 }), 15, view)
        const painted = await paint(built.data.pid, view)
        const dense = (await build(source, ht.settings({ ...over, widthCm: 20, lpi: 31 }), 15, { ...view, scale: 20 })).data
        const windowed = {
          window: built.data.window,
          digest: await ht.digest(built.data.raster.data),
          painted: await ht.digest(painted.data),
          dense: [dense.window, dense.raster.width, dense.raster.height],
        }
        out.push({ place, mode: over.processing, differing, same: (await ht.digest(whole.data)) === (await ht.digest(data.raster.data)), inked, windowed })
      }
    }
    client.dispose()
    return out
  })
  for (const c of checks) {
    assert.equal(c.differing, 0, `${c.place} ${c.mode}`)
    assert.equal(c.same, true, `${c.place} ${c.mode}`)
    assert.ok(c.inked > 1000, `${c.place} ${c.mode}: the window holds ink`)
    assert.deepEqual(c.windowed.window, { scale: 41.3, offsetX: -0.31, offsetY: 1.2, width: 517, height: 333 })
    assert.equal(c.windowed.digest, c.windowed.painted, `${c.place} ${c.mode}: the build's window`)
    assert.deepEqual(c.windowed.dense, [{ scale: 60, offsetX: 0, offsetY: 0, width: 1200, height: 900 }, 1200, 900], `${c.place} ${c.mode}`)
  }
  // The worker and the page paint the build's window alike.
  assert.deepEqual(checks.filter((c) => c.place === 'worker').map((c) => c.windowed), checks.filter((c) => c.place === 'page').map((c) => c.windowed))
})

it('draws the hybrid SVG in Chromium as the engine paints the print PNG', async () => {
  await page().goto(`${s.url}halftone.html`)
  const r = await page().evaluate(async () => {
    const { ht } = window
    const { data } = await ht.buildInPage(ht.drawnSource(512), ht.settings({ widthCm: 10, lpi: 25 }), 7.5)
    const { svg, hybrid } = await ht.pageSvg(data.pid, 700_000)
    const { png, size } = await ht.pagePng(data.pid, 150)
    const pixels = async (blob) => {
      const c = new OffscreenCanvas(size.widthPx, size.heightPx)
      const g = c.getContext('2d')
      const url = URL.createObjectURL(blob)
      const img = new Image()
      img.src = url
      await img.decode()
      g.drawImage(img, 0, 0, size.widthPx, size.heightPx)
      URL.revokeObjectURL(url)
      return g.getImageData(0, 0, c.width, c.height).data
    }
    const a = await pixels(new Blob([png], { type: 'image/png' }))
    const b = await pixels(new Blob([svg], { type: 'image/svg+xml' }))
    let sum = 0, far = 0, inked = 0
    for (let i = 0; i < a.length; i += 4) {
      let d = 0
      for (let k = 0; k < 4; k++) d = Math.max(d, Math.abs(a[i + k] - b[i + k]))
      sum += d
      if (d > 96) far++
      if (a[i + 3] > 0) inked++
    }
    const n = a.length / 4
    return { hybrid, mean: sum / n, far: far / n, inked: inked / n, kind: data.plan.kind }
  })
  assert.equal(r.kind, 'selective')
  assert.equal(r.hybrid, true)
  assert.ok(r.inked > 0.3, `inked share ${r.inked}`)
  // Edges are anti-aliased by two different rasterisers: small differences along them only.
  assert.ok(r.mean < 4 && r.far < 0.01, JSON.stringify(r))
})

it('keeps one running and one waiting build in a storm and uses only the latest answer', async () => {
  await page().goto(`${s.url}halftone.html`)
  const r = await page().evaluate(async () => {
    const { ht } = window
    const source = ht.drawnSource(1024)
    // The worker's replies, seen before the client reads them.
    const replies = []
    const client = ht.previewWorkerClientFor((w) => w.addEventListener('message', (e) => replies.push(e.data.type)))
    const outcome = (p) => p.then(() => 'done', (e) => (e.message === 'Pedido substituído por um mais novo.' ? 'superseded' : e.message))
    // Two builds in the same turn: the first is replaced before it starts.
    const pair = [outcome(client.build(source, ht.settings({ lpi: 30 }), 15)), outcome(client.build(source, ht.settings({ lpi: 31 }), 15))]
    const paired = await Promise.all(pair)
    const pairReplies = replies.splice(0)
    // A storm: a new value every 8 ms for 400 ms, as a slider drag posts them.
    const storm = []
    for (let i = 0; i < 50; i++) {
      storm.push(outcome(client.build(source, ht.settings({ levelBlack: 10 + i }), 15)))
      await new Promise((ok) => setTimeout(ok, 8))
    }
    const outcomes = await Promise.all(storm)
    const latest = await client.build(source, ht.settings({ levelBlack: 59 }), 15)
    client.dispose()
    return { paired, pairReplies, outcomes, replies, latestDots: latest.data.plan.dotCount }
  })
  assert.deepEqual(r.paired, ['superseded', 'done'])
  assert.deepEqual(r.pairReplies, ['superseded', 'done'])
  // Every request is answered once; the client keeps only the latest, so all but the last are superseded.
  assert.deepEqual(r.outcomes, [...Array(49).fill('superseded'), 'done'])
  const done = r.replies.filter((t) => t === 'done').length
  const superseded = r.replies.filter((t) => t === 'superseded').length
  assert.equal(done + superseded, 51)
  // The worker ran only the builds that reached the front (one at a time), not one per value.
  assert.ok(done < 25 && superseded > 25, `${done} built, ${superseded} replaced`)
  assert.ok(r.latestDots > 0)
})

it('fails builds with the worker\'s message when it breaks, starts a new worker for the next build, and posts a lost source again', async () => {
  await page().goto(`${s.url}halftone.html`)
  const r = await page().evaluate(async () => {
    const { ht } = window
    const source = ht.drawnSource(256)
    const settings = ht.settings({ processing: 'mono', lpi: 20 })
    let starts = 0
    // The first worker cannot load its script; the next one is the real worker.
    const workers = []
    const client = ht.previewWorkerClientFor((w) => workers.push(w), () => ++starts === 1)
    const failed = await client.build(source, settings, 15).then(() => 'done', (e) => e.message)
    const next = await client.build(source, settings, 15)
    // The worker forgets the source behind the client's back: the client posts it again.
    workers[workers.length - 1].postMessage({ type: 'drop', sid: 2 })
    const again = await client.build(source, ht.settings({ processing: 'mono', lpi: 21 }), 15)
    client.dispose()
    return { failed, starts, dots: next.data.plan.dotCount, againDots: again.data.plan.dotCount }
  })
  assert.equal(r.failed, 'O worker do Halftone falhou.')
  assert.equal(r.starts, 2)
  assert.ok(r.dots > 0 && r.againDots > 0)
})

it('shows the preview in the studio with its views and backgrounds, writes the DTF test file and exports the applied plan', async () => {
  await page().goto(s.url)
  const [chooser] = await Promise.all([page().waitForEvent('filechooser'), page().locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
  await chooser.setFiles(drawn('arte.png', '600x400'))
  await page().locator('.image-name', { hasText: 'arte.png' }).waitFor()
  await page().locator('.rail-tool', { hasText: 'Halftone' }).click()
  const bar = page().getByRole('toolbar', { name: 'Visualizar' })
  await bar.waitFor()
  await page().locator('.status-right', { hasText: 'Pronto' }).waitFor()
  const lastDrawn = () => performance.getEntriesByName('kp-halftone-pontos').at(-1)?.detail
  await page().waitForFunction(lastDrawn)
  const first = await page().evaluate(lastDrawn)
  await page().evaluate(() => window.kp.setLive({ processing: 'mono', inkColor: '#ffffff', lpi: 12 }))
  await page().locator('.status-right', { hasText: 'Atualizando os pontos…' }).waitFor()
  await page().locator('.status-right', { hasText: 'Pronto' }).waitFor()
  // The new plan reaches the stage painted for the art's part of the canvas at screen resolution
  // (25 × 16,67 cm), not as the whole preview raster.
  await page().waitForFunction((v) => performance.getEntriesByName('kp-halftone-pontos').at(-1).detail.version > v, first.version)
  const shown = await page().evaluate(() => {
    const c = document.querySelector('.halftone-viewer canvas')
    return { painted: performance.getEntriesByName('kp-halftone-pontos').at(-1).detail.painted, canvas: [c.width, c.height] }
  })
  const [pw, ph] = shown.painted.split(' × ').map(Number)
  assert.ok(pw <= shown.canvas[0] && ph <= shown.canvas[1] && pw > shown.canvas[0] / 2 && Math.abs(pw / ph - 1.5) < 0.01, JSON.stringify(shown))
  assert.deepEqual(await bar.locator('option').allTextContents(), [
    'Cor da camiseta', 'Quadriculado (transparência)', 'Preto', 'Branco', 'Cinza',
    'Máscara alfa (branco = tinta, preto = vazado)', 'Base branca simulada (não é a do RIP)',
  ])
  await bar.getByRole('button', { name: 'Pontos reais' }).click()
  await bar.getByText('Pontos em tamanho de impressão, 300 DPI').waitFor()
  await bar.getByRole('button', { name: 'Comparação' }).click()
  await page().getByText('Original').first().waitFor()
  await bar.getByRole('button', { name: 'Resultado' }).click()
  await bar.locator('select').selectOption({ label: 'Máscara alfa (branco = tinta, preto = vazado)' })
  await bar.getByText('Diagnóstico: branco = tinta, preto = vazado (alfa 0)').waitFor()
  await page().screenshot({ path: join(dir, 'halftone-alpha.png') })
  // The diagnostic shows only black and white: the shirt colour is gone from the art.
  const colours = await page().evaluate(() => {
    const c = document.querySelector('.halftone-viewer canvas')
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data
    let white = 0, other = 0
    for (let i = 0; i < px.length; i += 4) {
      if (px[i] !== px[i + 1] || px[i + 1] !== px[i + 2]) other++
      else if (px[i] > 200 && px[i + 3] === 255) white++
    }
    return { white, other }
  })
  assert.ok(colours.white > 500 && colours.other === 0, JSON.stringify(colours))
  const dtf = bar.getByRole('button', { name: 'Baixar arquivo de teste DTF' })
  assert.match(await dtf.getAttribute('title'), /^PNG de 4 × 2,7 pol a 300 DPI/)
  const [d] = await Promise.all([page().waitForEvent('download'), dtf.click()])
  assert.equal(d.suggestedFilename(), 'kolmipro-teste-dtf-alfa.png')
  const path = join(dir, d.suggestedFilename())
  await d.saveAs(path)
  const png = readFileSync(path)
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20), png.toString('latin1', 37, 41), png.readUInt32BE(41)], [1200, 800, 'pHYs', 11811])

  // Applied: the print PNG is made from the plan on screen once it is ready.
  await page().getByRole('button', { name: 'Aplicar halftone' }).click()
  await page().getByRole('button', { name: 'Exportar' }).click()
  const run = page().locator('.export-panel').getByRole('button', { name: 'Baixar PNG' })
  const [print] = await Promise.all([page().waitForEvent('download'), run.click()])
  const printed = readFileSync(await print.path())
  assert.match(print.suggestedFilename(), /^halftone-25x16.67cm-300dpi\.png$/)
  assert.deepEqual([printed.readUInt32BE(16), printed.readUInt32BE(20), printed.readUInt32BE(41)], [2953, 1969, 11811])
  assert.deepEqual(s.b.errors, [])
})
