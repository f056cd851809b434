// Opening photos in the host window, whose engine (WebKit) decodes differently from a browser: a
// large JPEG is reduced by the decoder's halvings and one more step to the working size, a JPEG
// just above it straight there, a PNG by the halvings and the engine's draw. The working raster of
// each stays close to an area average of the file; a large photo opens through the studio at its
// native size turned as its EXIF says; a cut JPEG is refused while its decode is already running.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { chooseFiles, fileOf, startHost } from './host_harness.mjs'
import { dir, withExifOrientation } from './support/fixtures.mjs'

const OPEN_FAILED = 'Não foi possível abrir esta imagem. Use PNG, JPG, WebP, GIF ou SVG.'
let host

before(async () => {
  host = await startHost({ ready: "document.querySelector('.image-panel button.primary') !== null" })
})

after(async () => { await host?.stop() })

/** A picture (a plasma with hard-edged shapes) and its area average at `w` × `h` as RGB bytes. */
function photo(name, size, w, h) {
  const path = join(dir, name)
  execFileSync('convert', ['-size', size, '-seed', '7', 'plasma:', '-fill', '#123', '-draw', 'circle 900,700 900,200', '-fill', '#fe4',
    '-draw', 'rectangle 1500,300 2300,1100', '-depth', '8', '-quality', '92', path])
  const reference = execFileSync('convert', [path, '-filter', 'box', '-resize', `${w}x${h}!`, '-depth', '8', 'rgb:-'], { maxBuffer: 64 << 20 })
  return { path, reference }
}

// The studio's own image worker, as the page embedded in this host names it, decodes in the window.
const workerUrl = `const main = document.querySelector('script[type=module]').src
  const workerUrl = new URL((await (await fetch(main)).text()).match(/image\\.worker-[\\w-]+\\.js/)[0], main)`

async function decodeInWorker(path, type) {
  return host.eval(`
    const file = ${fileOf(readFileSync(path), 'foto', type)}
    ${workerUrl}
    const w = new Worker(workerUrl, { type: 'module' })
    const reply = await new Promise((ok) => { w.onmessage = (e) => ok(e.data); w.postMessage({ type: 'decode', id: 1, file, side: 2048 }) })
    w.terminate()
    if (reply.type !== 'decoded') return { error: reply.message }
    const px = new Uint8Array(reply.image.levels[0].data)
    let b64 = ''
    for (let i = 0; i < px.length; i += 4) b64 += String.fromCharCode(px[i], px[i + 1], px[i + 2])
    return { native: reply.image.native, width: reply.image.width, height: reply.image.height, rgb: btoa(b64) }`)
}

test('the working raster of a photo stays close to an area average of the file', async () => {
  const cases = [
    ['grande.jpg', '4400x2400', 2048, 1117, 'image/jpeg'], // halvings, then the decoder's last step
    ['pouco-maior.jpg', '2560x1600', 2048, 1280, 'image/jpeg'], // straight to the working size
    ['grande.png', '4400x2400', 2048, 1117, 'image/png'], // halvings, then the engine's draw
  ]
  for (const [name, size, w, h, type] of cases) {
    const { path, reference } = photo(name, size, w, h)
    const r = await decodeInWorker(path, type)
    const [nw, nh] = size.split('x').map(Number)
    assert.deepEqual([r.native, r.width, r.height], [{ w: nw, h: nh }, w, h], name)
    const rgb = Buffer.from(r.rgb, 'base64')
    let sum = 0
    for (let i = 0; i < rgb.length; i++) sum += Math.abs(rgb[i] - reference[i])
    const mean = sum / rgb.length
    assert.ok(mean < 3, `${name}: mean difference ${mean.toFixed(2)} levels from the area average`)
  }
})

test('a large photo opens at its native size, turned; a cut one is refused', async () => {
  const jpeg = readFileSync(photo('base.jpg', '4200x2800', 2048, 1365).path)
  await host.eval(chooseFiles(fileOf(withExifOrientation(jpeg, 6), 'girada.jpg', 'image/jpeg')))
  await host.eval("document.querySelector('.image-panel button.primary').click()")
  await host.waitFor("document.querySelector('.image-name')?.textContent === 'girada.jpg'", 'the turned photo')
  await host.waitFor("document.querySelector('.image-size')?.textContent.startsWith('2800 × 4200 px')", 'its native size, turned')

  await host.eval(chooseFiles(fileOf(jpeg.subarray(0, jpeg.length >> 1), 'cortada.jpg', 'image/jpeg')))
  await host.eval("document.querySelector('.image-panel button.primary').click()")
  await host.waitFor(`document.querySelector('.image-panel .error-line')?.textContent.includes(${JSON.stringify(OPEN_FAILED)})`, 'the refusal')
  assert.equal(await host.eval("return document.querySelector('.image-name')?.textContent"), 'girada.jpg')
})
