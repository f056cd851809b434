// The controls panel: its width bounds (256–560 px, default 312), keyboard steps, the double click
// that forgets the stored width, and the preferences kept across reloads.
import assert from 'node:assert/strict'
import { describe, it } from 'node:test'
import { useStudio } from './support/browser.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)

const page = () => s.b.page
const width = async () => Math.round((await page().locator('.panel').boundingBox()).width)
const stored = () => page().evaluate(() => localStorage.getItem('kolmipro.workspace'))

async function drag(dx) {
  const box = await page().locator('.panel-separator').boundingBox()
  const x = box.x + box.width / 2
  const y = box.y + box.height / 2
  await page().mouse.move(x, y)
  await page().mouse.down()
  await page().mouse.move(x + dx / 2, y, { steps: 3 })
  await page().mouse.move(x + dx, y, { steps: 3 })
  await page().mouse.up()
}

describe('controls panel', () => {
  it('keeps its width within 256 and 560 px and stores it across reloads', async () => {
    await page().goto(s.url)
    await page().evaluate(() => localStorage.clear())
    await page().reload()
    assert.equal(await width(), 312)
    await drag(1000)
    assert.equal(await width(), 560)
    assert.deepEqual(JSON.parse(await stored()), { panelW: 560, panelOpen: true })
    await page().reload()
    assert.equal(await width(), 560)

    await page().locator('.panel-separator').focus()
    await page().keyboard.press('ArrowLeft')
    assert.equal(await width(), 544)
    await page().keyboard.press('ArrowRight')
    await page().keyboard.press('ArrowRight')
    assert.equal(await width(), 560)
    await drag(-1000)
    assert.equal(await width(), 256)

    await page().locator('.panel-separator').dblclick()
    assert.equal(await width(), 312)
    assert.deepEqual(JSON.parse(await stored()), { panelOpen: true })
  })

  it('remembers a hidden panel, and selecting the open tool shows it again', async () => {
    await page().goto(s.url)
    await page().evaluate(() => localStorage.setItem('kolmipro.workspace', '{"panelW":"largo","panelOpen":false}'))
    await page().reload()
    await page().locator('.empty-viewer').waitFor()
    assert.equal(await page().locator('.panel').count(), 0)
    await page().locator('.rail-tool', { hasText: 'Imagem' }).click()
    assert.equal(await width(), 312) // an unreadable width counts as absent
    assert.equal(JSON.parse(await stored()).panelOpen, true)
  })
})
