// Text contrast across the studio: with the sample open, every built tool's panel, the export panel
// and a menu; each visible text against the background it is drawn on must reach 4.5:1 (3:1 for
// large text). Disabled controls are exempt. Text over a gradient or a picture is not measured.
import assert from 'node:assert/strict'
import { it } from 'node:test'
import { openEmpty, useStudio } from './support/browser.mjs'
import { startServer } from './support/server.mjs'

const s = useStudio(startServer)
const page = () => s.b.page

/** Every visible text below its contrast threshold, as "ratio · text". */
const lowContrast = () =>
  page().evaluate(() => {
    const lin = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4)
    const luminance = ([r, g, b]) => 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)
    const rgba = (text) => {
      const m = text.match(/rgba?\(([^)]+)\)/)
      if (!m) return null
      const p = m[1].split(/[ ,/]+/).filter(Boolean).map(Number)
      return [p[0], p[1], p[2], p[3] ?? 1]
    }
    const over = (top, under) => [0, 1, 2].map((i) => top[i] * top[3] + under[i] * (1 - top[3])).concat(1)
    // The colour under an element: its own and its ancestors' backgrounds laid over white.
    const backdrop = (el) => {
      const layers = []
      for (let e = el; e; e = e.parentElement) {
        const cs = getComputedStyle(e)
        if (cs.backgroundImage !== 'none') return null
        const c = rgba(cs.backgroundColor)
        if (c && c[3] > 0) layers.push(c)
        if (c && c[3] >= 1) break
      }
      return layers.reduceRight((acc, layer) => over(layer, acc), [255, 255, 255, 1])
    }
    const found = []
    for (const el of document.querySelectorAll('body *')) {
      if (![...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim())) continue
      const box = el.getBoundingClientRect()
      const cs = getComputedStyle(el)
      if (box.width === 0 || cs.visibility === 'hidden' || el.closest('[disabled], [aria-disabled="true"]')) continue
      const bg = backdrop(el)
      const fg = rgba(cs.color)
      if (!bg || !fg) continue
      let opacity = fg[3]
      for (let e = el; e; e = e.parentElement) opacity *= Number(getComputedStyle(e).opacity)
      const [l1, l2] = [luminance(over([fg[0], fg[1], fg[2], opacity], bg)), luminance(bg)]
      const ratio = (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05)
      const size = parseFloat(cs.fontSize)
      const large = size >= 24 || (Number(cs.fontWeight) >= 700 && size >= 18.66)
      if (ratio < (large ? 3 : 4.5)) found.push(`${ratio.toFixed(2)} · ${el.textContent.trim().slice(0, 60)}`)
    }
    return found
  })

it('draws every text of the tools, the export panel and the menus with enough contrast', async () => {
  await openEmpty(page(), s.url)
  await page().getByRole('button', { name: 'Usar imagem de exemplo' }).first().click()
  await page().locator('.image-name').waitFor()
  const low = {}
  const look = async (where) => {
    const found = await lowContrast()
    if (found.length) low[where] = found
  }
  await look('início')
  const tools = await page().locator('.rail-tool:not(.soon)').allTextContents()
  for (const name of tools) {
    await page().locator('.rail-tool', { hasText: name }).first().click()
    await page().waitForTimeout(400)
    await look(name)
  }
  await page().getByRole('button', { name: 'Exportar' }).click()
  await page().locator('.export-panel').waitFor()
  await look('Exportar arquivo')
  await page().keyboard.press('Escape')
  await page().locator('.menu-top', { hasText: 'Arquivo' }).click()
  await look('menu Arquivo')
  assert.ok(tools.length >= 5, `the rail's built tools: ${tools}`)
  assert.deepEqual(low, {})
})
