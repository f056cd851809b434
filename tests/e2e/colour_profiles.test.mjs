// Colour-managed decoding in Chromium: files with an embedded Adobe RGB profile (Debian's free
// profile), decoded with the options the image worker passes to createImageBitmap, against Little
// CMS's conversion to sRGB (ImageMagick's -profile, relative colorimetric). The same files decoded
// with colorSpaceConversion 'none' give the raw values, the error of an unconverted decode.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { after, before, describe, it } from 'node:test'
import { launchBrowser } from './support/browser.mjs'
import { dir } from './support/fixtures.mjs'

const ADOBE_RGB = '/usr/share/color/icc/compatibleWithAdobeRGB1998.icc'
const SRGB = '/usr/share/color/icc/sRGB.icc'
const W = 48, H = 36

/** Little CMS's sRGB pixels of `file`, RGBA. */
function lcmsSrgb(file) {
  return execFileSync('convert', [file, '-intent', 'relative', '-black-point-compensation', '-profile', SRGB, '-depth', '8', 'rgba:-'])
}

let b
before(async () => { b = await launchBrowser() })
after(async () => { await b?.close() })

describe('colour profiles in the studio decoder', () => {
  it('converts Adobe RGB PNG, JPEG and WebP to sRGB within 2 levels of Little CMS', async () => {
    const base = `${dir}/perfil-base.png`
    execFileSync('convert', ['-size', `${W}x${H}`, 'gradient:#10c020-#e02080', '(', '-size', `${H}x${W}`, 'gradient:#2040f0-#f0f000', '-rotate', '90', ')',
      '-compose', 'screen', '-composite', '-depth', '8', base])
    const rows = []
    for (const [name, options] of [['adobe.png', []], ['adobe.jpg', ['-quality', '95']], ['adobe.webp', ['-define', 'webp:lossless=true']]]) {
      const file = `${dir}/${name}`
      execFileSync('convert', [base, '-profile', ADOBE_RGB, ...options, file])
      const expected = lcmsSrgb(file)
      const bytes = [...readFileSync(file)]
      const [managed, raw] = await b.page.evaluate(async (bytes) => {
        const blob = new Blob([new Uint8Array(bytes)])
        const decode = async (options) => {
          const bitmap = await createImageBitmap(blob, options)
          const ctx = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d', { willReadFrequently: true })
          ctx.drawImage(bitmap, 0, 0)
          return [...ctx.getImageData(0, 0, bitmap.width, bitmap.height).data]
        }
        // the worker's options at native size; then the decode told not to convert
        return [await decode({ premultiplyAlpha: 'none' }), await decode({ premultiplyAlpha: 'none', colorSpaceConversion: 'none' })]
      }, bytes)
      const worst = (px) => px.reduce((m, v, i) => Math.max(m, Math.abs(v - expected[i])), 0)
      assert.equal(managed.length, expected.length)
      rows.push({ name, before: worst(raw), after: worst(managed) })
    }
    console.log(rows.map((r) => `${r.name}: colour error against Little CMS before ${r.before}, after ${r.after}`).join('\n'))
    for (const r of rows) {
      assert.ok(r.before > 10, `${r.name}: the fixture is one the profile changes`)
      assert.ok(r.after <= 2, `${r.name}: ${r.after} levels from Little CMS`)
    }
  })
})
