// Peak memory of the desktop window's print exports, made the way its halftone and image workers
// make them (engine.wasm under Node, the desktop's limits: the asked DPI, no pixel budget): the plan
// of a photo painted band by band, and an SVG drawn from its document band by band, each streamed a
// piece of a few MB at a time into the file (as the workers send them to the host's save stream). The
// peer is ImageMagick resizing the same pixels to the same print size into a PNG, in the same run.
// Each case runs in a process of its own; its peak resident memory is the kernel's (maxRSS). The
// files are read back with `identify` (with pngcheck beyond ImageMagick's 16K px policy, where the
// peer cannot run either).
//   node bench/print_memory.bench.mjs [wasm build dir]
import { execFileSync, spawnSync } from 'node:child_process'
import { closeSync, mkdtempSync, openSync, rmSync, writeFileSync, writeSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { engineError, loadEngine } from './wasm_engine.mjs'

const CASES = [
  { name: 'A3 at 600 DPI', widthCm: 29.7, heightCm: 42, dpi: 600, file: [3508, 4961] },
  { name: 'roll 57 cm × 3 m at 300 DPI', widthCm: 57, heightCm: 300, dpi: 300, file: [2244, 11811] },
]

/** A photo-like field: a colour gradient with per-pixel grain (deterministic). */
function photo(w, h) {
  const px = new Uint8Array(w * h * 4)
  let seed = 12345
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      seed = (seed * 1103515245 + 12345) >>> 0
      const n = (seed >>> 24) - 128
      const i = 4 * (y * w + x)
      px[i] = Math.max(0, Math.min(255, 40 + (180 * x) / w + n / 4))
      px[i + 1] = Math.max(0, Math.min(255, 60 + (120 * y) / h + n / 4))
      px[i + 2] = Math.max(0, Math.min(255, 200 - (150 * x) / w + n / 4))
      px[i + 3] = 255
    }
  return px
}

const LOGO = (w, h) =>
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${w} ${h}">` +
  Array.from({ length: 60 }, (_, i) => `<circle cx="${(i * 37) % w}" cy="${(i * 211) % h}" r="${20 + (i % 7) * 9}" fill="#${(0x224466 + i * 0x10203).toString(16).slice(-6)}"/>`).join('') +
  `<path d="M0 0 C ${w} ${h / 3}, 0 ${(2 * h) / 3}, ${w} ${h}" fill="none" stroke="#111" stroke-width="3"/></svg>`

async function child(kind, index, out) {
  const c = CASES[index]
  const m = await loadEngine()
  const call = (name, ...args) => {
    if (m[name](...args) !== 0) throw new Error(engineError(m))
  }
  const take = () => {
    const p = m._kp_result_ptr() >>> 0
    const bytes = m.HEAPU8.slice(p, p + (m._kp_result_size() >>> 0))
    m._kp_result_release()
    return bytes
  }
  const copyIn = (bytes) => {
    const p = m._malloc(bytes.length) >>> 0
    m.HEAPU8.set(bytes, p)
    return p
  }
  const [fw, fh] = c.file
  call('_kp_halftone_export_size', c.widthCm, c.heightCm, c.dpi, 1)
  const size = JSON.parse(new TextDecoder().decode(take()))
  let stream
  if (kind === 'photo') {
    const file = photo(fw, fh)
    writeFileSync(`${out}.rgba`, file) // for the peer
    const s = 2048 / Math.max(fw, fh)
    const [ww, wh] = [Math.round(fw * s), Math.round(fh * s)]
    const wp = copyIn(photo(ww, wh))
    call('_kp_halftone_source_add', wp, ww, wh, 0, 0)
    m._free(wp)
    const { sid } = JSON.parse(new TextDecoder().decode(take()))
    const ap = copyIn(file)
    call('_kp_halftone_source_analysis', sid, ap, fw, fh)
    m._free(ap)
    const settings = new TextEncoder().encode(JSON.stringify({ widthCm: c.widthCm, processing: 'original' }))
    const sp = copyIn(settings)
    call('_kp_halftone_plan_build', sid, sp, settings.length, c.heightCm)
    m._free(sp)
    const { pid } = JSON.parse(new TextDecoder().decode(take()))
    call('_kp_halftone_print_stream', pid, c.dpi, 1)
    stream = JSON.parse(new TextDecoder().decode(take())).stream
    m._kp_halftone_plan_release(pid) // the stream keeps the plan; the source goes at once
    m._kp_halftone_source_drop(sid)
  } else {
    const svg = new TextEncoder().encode(LOGO(fw, fh))
    const p = copyIn(svg)
    call('_kp_image_svg_print_stream', p, svg.length, 0, 0, 1, 1, size.widthPx, size.heightPx, size.dpi)
    m._free(p)
    stream = JSON.parse(new TextDecoder().decode(take())).stream
  }
  // As the workers do: one piece of about 4 MB at a time, written before the next is painted.
  const fd = openSync(`${out}.png`, 'w')
  let pngBytes = 0
  let pieces = 0
  for (;;) {
    call('_kp_print_stream_next', stream, 4 << 20)
    const piece = take()
    if (piece.length === 0) break
    writeSync(fd, piece)
    pngBytes += piece.length
    pieces++
  }
  closeSync(fd)
  m._kp_print_stream_close(stream)
  process.stdout.write(JSON.stringify({ size, pngBytes, pieces, wasmBytes: m.HEAPU8.length, maxRssKb: process.resourceUsage().maxRSS }))
}

/** The file as ImageMagick reads it back; beyond Debian's ImageMagick policy (16K px a side, which
 *  also keeps ImageMagick from being the peer there) as pngcheck reads every chunk of it. */
function readBack(path) {
  try {
    const [w, h, x, unit] = execFileSync('identify', ['-format', '%w %h %x %U', path], { encoding: 'utf8', stdio: 'pipe' }).split(' ')
    return `identify: ${w} × ${h} px, ${Number(x).toFixed(2)} ${unit}`
  } catch {
    return `pngcheck: ${execFileSync('pngcheck', [path], { encoding: 'utf8' }).trim()}`
  }
}

if (process.argv[2] === '--case') {
  await child(process.argv[3], Number(process.argv[4]), process.argv[5])
} else {
  const dir = mkdtempSync(join(tmpdir(), 'kp-print-memory-'))
  const me = fileURLToPath(import.meta.url)
  const mb = (kb) => `${(kb / 1024).toFixed(0)} MB`
  console.log('desktop print export: peak resident memory (engine.wasm under Node, band by band, streamed in pieces) vs ImageMagick resizing the same pixels to the same PNG')
  try {
    for (let i = 0; i < CASES.length; i++) {
      const c = CASES[i]
      for (const kind of ['photo', 'svg']) {
        const out = join(dir, `${kind}-${i}`)
        const r = spawnSync(process.execPath, [me, '--case', kind, String(i), out], { encoding: 'utf8', maxBuffer: 1 << 20 })
        if (r.status !== 0) throw new Error(r.stderr)
        const ours = JSON.parse(r.stdout)
        const back = readBack(`${out}.png`)
        let peer = ''
        if (kind === 'photo' && ours.size.heightPx <= 16000) {
          const t = spawnSync('/usr/bin/time', ['-f', '%M', 'convert', '-size', `${c.file[0]}x${c.file[1]}`, '-depth', '8', `rgba:${out}.rgba`,
            '-resize', `${ours.size.widthPx}x${ours.size.heightPx}!`, `${out}-peer.png`], { encoding: 'utf8' })
          const peerKb = Number(t.stderr.trim().split('\n').at(-1))
          peer = `   ImageMagick ${mb(peerKb)}   ratio ${(ours.maxRssKb / peerKb).toFixed(2)}×`
        }
        const raster = (ours.size.widthPx * ours.size.heightPx * 4) / 2 ** 20
        console.log(
          `  ${c.name}, ${kind === 'photo' ? `photo of ${c.file[0]} × ${c.file[1]} px` : 'SVG'}: ${back} (${(ours.pngBytes / 1e6).toFixed(1)} MB in ${ours.pieces} pieces); ` +
            `peak ${mb(ours.maxRssKb)} (module memory ${(ours.wasmBytes / 2 ** 20).toFixed(0)} MB; the whole raster would be ${raster.toFixed(0)} MB)${peer}`,
        )
        rmSync(`${out}.png`, { force: true })
        rmSync(`${out}-peer.png`, { force: true })
        rmSync(`${out}.rgba`, { force: true })
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true })
  }
}
