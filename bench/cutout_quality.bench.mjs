// Colour removal against the peer a print shop would use: ImageMagick's flood fill from the corners
// with -fuzz, at the best fuzz found for each picture (1..60 %). Fixtures are made here with known
// alpha (lettering with counters, an outlined logo, thin lines; 1-px anti-aliased edges) and
// composited on white, on a light grey saved as JPEG (mild noise) and on a saturated colour; ours is
// `kolmipro fundo` with its defaults (--cor auto). Over the edge band (pixels whose 3 × 3 neighbourhood
// has more than one true alpha value): the sum of absolute alpha differences, the gradient error (sum of
// |Δx| + |Δy| differences of alpha) and the colour error of visible edge pixels (mean RGB distance to the
// true foreground colour: a halo shows here). SAD over the whole picture catches specks left elsewhere.
//   node bench/cutout_quality.bench.mjs [kolmipro]
import { execFileSync } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = fileURLToPath(new URL('..', import.meta.url))
const kolmipro = resolve(process.argv[2] ?? join(root, 'build/native/cli/kolmipro'))
const dir = mkdtempSync(join(tmpdir(), 'kp-cutout-quality-'))
const W = 900, H = 360

const im = (...args) => execFileSync('convert', args, { stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: 1 << 28 })
const rgba = (file) => new Uint8Array(im(file, '-alpha', 'on', '-depth', '8', 'rgba:-'))

// Foregrounds on a transparent canvas: their alpha is the truth.
const fixtures = {
  letras: ['-fill', '#c8141e', '-font', 'DejaVu-Sans-Bold', '-pointsize', '150', '-draw', "text 40,200 'A8O'",
    '-fill', '#1040a0', '-font', 'DejaVu-Sans', '-pointsize', '30', '-draw', "text 460,150 'estampas e camisetas'",
    '-pointsize', '16', '-draw', "text 460,200 'letra pequena 8 A O'"],
  contorno: ['-fill', '#f5c400', '-stroke', 'black', '-strokewidth', '8', '-draw', 'circle 180,180 180,40',
    '-stroke', 'none', '-fill', 'black', '-font', 'DejaVu-Sans-Bold', '-pointsize', '90', '-draw', "text 95,215 'KP'",
    '-fill', '#1040a0', '-pointsize', '70', '-draw', "text 400,210 'LOGO 8'"],
  linhas: ['-fill', 'none', '-stroke', '#802080', '-strokewidth', '1.5', '-draw', 'circle 150,180 150,60',
    '-strokewidth', '2.5', '-draw', 'circle 400,180 400,90', '-strokewidth', '1', '-draw', 'line 550,40 880,320',
    '-strokewidth', '3', '-draw', 'line 550,320 880,60'],
}
const backgrounds = { branco: ['#ffffff', null], 'cinza-jpeg': ['#ebebeb', 80], saturado: ['#10a050', null] }

function metrics(out, fg) {
  const n = W * H
  const ta = (i) => fg[4 * i + 3], oa = (i) => out[4 * i + 3]
  let band = 0, sad = 0, grad = 0, whole = 0, colour = 0, visible = 0
  for (let y = 0; y < H; y++)
    for (let x = 0; x < W; x++) {
      const i = y * W + x
      whole += Math.abs(oa(i) - ta(i)) / 255
      let lo = 255, hi = 0
      for (let dy = -1; dy <= 1; dy++)
        for (let dx = -1; dx <= 1; dx++) {
          const xx = x + dx, yy = y + dy
          if (xx < 0 || yy < 0 || xx >= W || yy >= H) continue
          const a = ta(yy * W + xx)
          lo = Math.min(lo, a), hi = Math.max(hi, a)
        }
      if (lo === hi) continue
      band++
      sad += Math.abs(oa(i) - ta(i)) / 255
      if (x + 1 < W) grad += Math.abs(oa(i + 1) - oa(i) - (ta(i + 1) - ta(i))) / 255
      if (y + 1 < H) grad += Math.abs(oa(i + W) - oa(i) - (ta(i + W) - ta(i))) / 255
      if (ta(i) > 0 && oa(i) >= 32) {
        visible++
        colour += Math.hypot(out[4 * i] - fg[4 * i], out[4 * i + 1] - fg[4 * i + 1], out[4 * i + 2] - fg[4 * i + 2])
      }
    }
  return { sad, grad, whole, colour: colour / Math.max(1, visible), band }
}

const fuzzes = [1, 2, 4, 6, 8, 10, 12, 15, 18, 22, 26, 30, 35, 40, 50, 60]
const rows = []
try {
  for (const [fname, draw] of Object.entries(fixtures)) {
    const fgFile = join(dir, `${fname}.png`)
    im('-size', `${W}x${H}`, 'xc:none', ...draw, fgFile)
    const fg = rgba(fgFile)
    for (const [bname, [colour, jpeg]] of Object.entries(backgrounds)) {
      let input = join(dir, `${fname}-${bname}.png`)
      im('-size', `${W}x${H}`, `xc:${colour}`, fgFile, '-composite', input)
      if (jpeg) {
        const j = input.replace('.png', '.jpg')
        im(input, '-quality', String(jpeg), j)
        input = j
      }
      const ours = join(dir, 'ours.png')
      execFileSync(kolmipro, ['fundo', input, '-o', ours], { stdio: 'ignore' })
      const o = metrics(rgba(ours), fg)
      execFileSync(kolmipro, ['fundo', input, '--halos', '100', '-o', ours], { stdio: 'ignore' })
      const full = metrics(rgba(ours), fg)
      // Ours tuned as the peer is: the best tolerance (by band SAD), halo removal at 100.
      let tuned = null
      for (const t of [15, 25, 35, 45, 60]) {
        execFileSync(kolmipro, ['fundo', input, '--halos', '100', '--tolerancia', String(t), '-o', ours], { stdio: 'ignore' })
        const r = metrics(rgba(ours), fg)
        if (!tuned || r.sad < tuned.sad) tuned = { ...r, tolerance: t }
      }
      let best = null
      for (const f of fuzzes) {
        const peer = join(dir, 'peer.png')
        const corner = (x, y) => ['-floodfill', `+${x}+${y}`, colour]
        im(input, '-alpha', 'set', '-channel', 'RGBA', '-fuzz', `${f}%`, '-fill', 'none',
          ...corner(0, 0), ...corner(W - 1, 0), ...corner(0, H - 1), ...corner(W - 1, H - 1), peer)
        const p = metrics(rgba(peer), fg)
        if (!best || p.sad < best.sad) best = { ...p, fuzz: f }
      }
      rows.push({ fname, bname, o, full, tuned, best })
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true })
}

const f1 = (v) => v.toFixed(1).padStart(7)
console.log('Errors over the edge band (lower is better). ours: kolmipro fundo defaults (halos 60); h100: --halos 100;')
console.log('tuned: --halos 100 at the best --tolerancia of 15/25/35/45/60; peer: convert -floodfill from the corners at its best -fuzz.')
console.log('picture              band px |  SAD  ours   h100  tuned   peer |  grad ours   h100  tuned   peer | colour ours  h100  tuned   peer | tol fuzz')
for (const { fname, bname, o, full, tuned, best } of rows)
  console.log(`${`${fname}/${bname}`.padEnd(21)}${String(o.band).padStart(7)} | ${f1(o.sad)}${f1(full.sad)}${f1(tuned.sad)}${f1(best.sad)} | ${f1(o.grad)}${f1(full.grad)}${f1(tuned.grad)}${f1(best.grad)} | ${f1(o.colour)}${f1(full.colour)}${f1(tuned.colour)}${f1(best.colour)} | ${tuned.tolerance} ${best.fuzz}%`)
const sum = (k, side) => rows.reduce((s, r) => s + r[side][k], 0)
for (const [side, name] of [['o', 'defaults'], ['full', '--halos 100'], ['tuned', 'tuned']])
  console.log(`${name}: SAD ours/peer ${(sum('sad', side) / sum('sad', 'best')).toFixed(2)}, gradient ${(sum('grad', side) / sum('grad', 'best')).toFixed(2)}, colour ${(sum('colour', side) / sum('colour', 'best')).toFixed(2)}`)
