// The cut-out's engine in Chromium: the refined matte is the same bytes in a worker and in the page,
// and the "melhorar-imagem" worker gives the page's enhanced picture, a newer run cancelling the
// pending one.
import assert from 'node:assert/strict'
import { it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { startHarness } from './support/harness.mjs'

const s = useStudio(startHarness)
const page = () => s.b.page

it('computes the same refined matte in a worker and in the page', async () => {
  await page().goto(`${s.url}cutout.html`)
  const [inPage, inWorker] = await page().evaluate(async () => [await window.cut.matteDigests(240, 200), await window.cut.matteInWorker(240, 200)])
  assert.deepEqual(inWorker, inPage)
  assert.equal(inPage.stats.fallback, false)
  assert.ok(inPage.stats.refined > 100, JSON.stringify(inPage.stats))
})

it('enhances in the melhorar-imagem worker as in the page, and a newer run cancels the pending one', async () => {
  await page().goto(`${s.url}cutout.html`)
  const r = await page().evaluate(async () => {
    const { cut } = window
    const client = cut.enhanceClient()
    const { image } = cut.drawn(320, 240)
    const first = client.run(image, { denoise: 30, contrast: true }).then(
      () => 'resolved',
      (e) => e.message,
    )
    const second = await client.run(image, { denoise: 70, contrast: true })
    const out = { first: await first, second: await cut.digest(second), page: await cut.enhanceInPage(320, 240, 70) }
    out.again = await cut.digest(await client.run(image, { denoise: 30, contrast: true }))
    out.page30 = await cut.enhanceInPage(320, 240, 30)
    out.unchanged = await cut.digest(image.data)
    out.original = await cut.digest(cut.drawn(320, 240).image.data)
    client.dispose()
    return out
  })
  assert.equal(r.first, 'Melhoria cancelada.')
  assert.equal(r.second, r.page)
  assert.equal(r.again, r.page30)
  assert.notEqual(r.page, r.page30)
  assert.equal(r.unchanged, r.original) // the caller's pixels are copied, not detached
  assert.deepEqual(s.b.errors, [])
})
