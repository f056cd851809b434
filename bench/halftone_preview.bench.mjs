// The halftone's live preview in Chromium on a 2048 × 1536 photo-like artwork at 25 cm, with the plan
// worker against the same preview computed on the interface thread (`kp:halftone-worker` = "off") in
// the same run: from a settings change (what a slider posts) to the new dots drawn on the stage, for
// level and screen-ruling changes made at rest (each waits the 20 ms of a first change), median and
// worst, with the plan and paint times and the size painted; and the longest gap between the page's
// animation frames during a storm of changes every 16 ms for 1.5 s (its last change waits 150 ms).
// bench/halftone_preview_host.bench.mjs measures the same in the desktop host's window.
//   node bench/halftone_preview.bench.mjs
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { launchBrowser } from '../tests/e2e/support/browser.mjs'
import { startHarness } from '../tests/e2e/support/harness.mjs'
import { ARTWORK_NAME, artwork, measurePreview, printPreviewTable } from './halftone_preview_cases.mjs'

async function measure(url, file, worker) {
  const b = await launchBrowser() // a fresh profile: no session brought back
  try {
    const page = b.page
    await page.goto(url)
    if (!worker) await page.evaluate(() => localStorage.setItem('kp:halftone-worker', 'off'))
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('.image-panel').getByRole('button', { name: 'Enviar imagem' }).click()])
    await chooser.setFiles(file)
    await page.locator('.image-name', { hasText: ARTWORK_NAME }).waitFor({ timeout: 180_000 })
    await page.locator('.rail-tool', { hasText: 'Halftone' }).click()
    await page.locator('.status-right', { hasText: 'Pronto' }).waitFor({ timeout: 180_000 })
    return await measurePreview((js) => page.evaluate(js))
  } finally {
    await b.close()
  }
}

const dir = mkdtempSync(join(tmpdir(), 'kp-halftone-preview-bench-'))
const { server, url } = await startHarness()
try {
  const file = artwork(dir)
  printPreviewTable('Chromium', await measure(url, file, true), await measure(url, file, false))
} finally {
  server.close()
  rmSync(dir, { recursive: true, force: true })
}
