// The halftone's live preview in the desktop host's window (the test host under Xvfb, showing the test
// studio packed as its interface), the same measurement as bench/halftone_preview.bench.mjs: the plan
// worker against the same preview on the interface thread (`kp:halftone-worker` = "off"), each in a
// fresh host. The artwork reaches the studio's own open button as the system chooser would hand it
// over. Needs the native test host (make native).
//   node bench/halftone_preview_host.bench.mjs
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, relative } from 'node:path'
import { chooseFiles, fileOf, makePack, startHost } from '../tests/e2e/host_harness.mjs'
import { buildHarness, HARNESS_ROOT } from '../tests/e2e/support/harness.mjs'
import { ARTWORK_NAME, artwork, measurePreview, printPreviewTable } from './halftone_preview_cases.mjs'

function files(dir, out = {}) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name)
    if (e.isDirectory()) files(p, out)
    else out[relative(HARNESS_ROOT, p)] = readFileSync(p)
  }
  return out
}

async function measure(pack, bytes, worker) {
  const host = await startHost({ pack, ready: "document.querySelector('.image-panel button.primary') !== null" })
  try {
    if (!worker) await host.eval("localStorage.setItem('kp:halftone-worker', 'off')")
    await host.eval(chooseFiles(fileOf(bytes, ARTWORK_NAME, 'image/png')))
    await host.eval("document.querySelector('.image-panel button.primary').click()")
    await host.waitFor(`document.querySelector('.image-name')?.textContent === ${JSON.stringify(ARTWORK_NAME)}`, 'the artwork', 180_000)
    await host.eval("[...document.querySelectorAll('.rail-tool')].find((b) => b.textContent.includes('Halftone')).click()")
    await host.waitFor("document.querySelector('.status-right')?.textContent === 'Pronto'", 'the first preview', 180_000)
    return await measurePreview((js) => host.eval(`return await ${js}`))
  } finally {
    await host.stop()
  }
}

const dir = mkdtempSync(join(tmpdir(), 'kp-halftone-preview-host-'))
try {
  buildHarness()
  const pack = makePack(files(HARNESS_ROOT))
  const bytes = readFileSync(artwork(dir))
  printPreviewTable('janela do programa', await measure(pack, bytes, true), await measure(pack, bytes, false))
} finally {
  rmSync(dir, { recursive: true, force: true })
}
