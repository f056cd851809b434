// The gang sheet on die-cut art made here (bench/gang_fixtures.mjs): roll length and utilisation on
// a 58 cm film for our box layout, npm maxrects-packer on the same boxes (the usual rectangle packer),
// our nesting by ink with its 10 s budget, and the lower bound (ink area ÷ usable width, or the
// tallest piece); then the optimiser in wasm against native on the same attempts (same sheet
// expected), and the export of a long roll at 300 DPI: time, peak memory, pngcheck.
//   node bench/gang.bench.mjs [native kolmipro] [wasm build dir]
import { execFileSync, spawnSync } from 'node:child_process'
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { pathToFileURL } from 'node:url'
// The package's "main" is a UMD file under "type": "module"; its ES build is imported directly.
import { MaxRectsPacker } from 'maxrects-packer/dist/maxrects-packer.mjs'
import { FIXTURE_DPI, makeGangSet } from './gang_fixtures.mjs'

const [kolmipro = 'build/native/cli/kolmipro', wasmDir = 'build/wasm'] = process.argv.slice(2)
const ROLL_CM = 58
const roll = { preset: 'custom', mediaWidthMm: ROLL_CM * 10, marginLeftMm: 5, marginRightMm: 5, marginTopMm: 10, marginBottomMm: 10,
  gapXMm: 3, gapYMm: 3, dpi: 300, maxLengthMm: null, pricePerMeter: null }
const usableMm = roll.mediaWidthMm - roll.marginLeftMm - roll.marginRightMm
const pxMm = 25.4 / FIXTURE_DPI

function gang(dir, set, extra) {
  const copies = set.flatMap((a) => (a.qty > 1 ? ['--copias', `${a.name}=${a.qty}`] : []))
  const r = spawnSync(kolmipro, ['gang', dir, '--largura-cm', String(ROLL_CM), '--dpi', '72', ...copies, ...extra, '-o', `${dir}-out.png`],
    { encoding: 'utf8' })
  const m = /Bobina: [\d,]+ × ([\d.,]+) cm, (\d+) de (\d+) peças \([^,]+, ([\d,]+) s\)/.exec(r.stdout)
  if (!m) throw new Error(`kolmipro gang: ${r.stdout}${r.stderr}`)
  const n = (t) => Number(t.replace(/\./g, '').replace(',', '.'))
  return { lengthMm: n(m[1]) * 10, placed: n(m[2]), seconds: n(m[4]) }
}

function maxrects(set) {
  const packer = new MaxRectsPacker(Math.round((usableMm + roll.gapXMm) * 100), 1e9, 0,
    { smart: false, pot: false, square: false, allowRotation: true, border: 0 })
  for (const a of set)
    for (let k = 0; k < a.qty; k++)
      packer.add(Math.round((a.w * pxMm + roll.gapXMm) * 100), Math.round((a.h * pxMm + roll.gapYMm) * 100), {})
  let bottom = 0
  for (const rect of packer.bins[0].rects) bottom = Math.max(bottom, rect.y + rect.height)
  return bottom / 100 - roll.gapYMm + roll.marginTopMm + roll.marginBottomMm
}

const fmt = (v, d = 1) => v.toFixed(d).padStart(8)
const work = mkdtempSync(join(tmpdir(), 'kp-gang-bench-'))
try {
  console.log(`Rolo de ${ROLL_CM} cm, espaço 3 mm, margens 5/10 mm; comprimento em cm (aproveitamento = tinta ÷ área do rolo)`)
  console.log(['conjunto'.padEnd(10), 'limite'.padStart(8), 'caixas'.padStart(8), 'maxrects'.padStart(8), 'aninhado'.padStart(8),
    's'.padStart(6), 'anin/ret'.padStart(9), 'anin/lim'.padStart(9), 'aprov cx'.padStart(9), 'aprov an'.padStart(9)].join(' '))
  const sets = {}
  for (const [pieces, arts, seed] of [[20, 8, 11], [60, 15, 22], [200, 30, 33]]) {
    const dir = join(work, `set${pieces}`)
    mkdirSync(dir)
    const set = makeGangSet(dir, arts, pieces, seed)
    sets[pieces] = { dir, set }
    const inkMm2 = set.reduce((s, a) => s + a.ink * a.qty * pxMm * pxMm, 0)
    const tallest = Math.max(...set.map((a) => Math.min(a.w, a.h) * pxMm))
    const bound = Math.max(inkMm2 / usableMm, tallest) + roll.marginTopMm + roll.marginBottomMm
    const boxes = gang(dir, set, ['--caixas'])
    const peer = maxrects(set)
    const nested = gang(dir, set, ['--aninhar', '--tempo-s', '10'])
    const best = Math.min(boxes.lengthMm, peer)
    const use = (len) => (inkMm2 / (roll.mediaWidthMm * len)) * 100
    console.log([`${pieces} peças`.padEnd(10), fmt(bound / 10), fmt(boxes.lengthMm / 10), fmt(peer / 10), fmt(nested.lengthMm / 10),
      fmt(nested.seconds, 1).slice(2), fmt(nested.lengthMm / best, 3).padStart(9), fmt(nested.lengthMm / bound, 3).padStart(9),
      `${fmt(use(boxes.lengthMm))}%`, `${fmt(use(nested.lengthMm))}%`].join(' '))
  }

  // The optimiser in wasm and natively, on the 60-piece set with the same attempts and no clock.
  const { default: createEngine } = await import(pathToFileURL(resolve(wasmDir, 'engine/engine.mjs')).href)
  const m = await createEngine({ wasmBinary: readFileSync(resolve(wasmDir, 'engine/engine.wasm')) })
  const enc = new TextEncoder()
  const call = (name, ...args) => {
    if (m[name](...args) !== 0) throw new Error(name)
    const p = m._kp_result_ptr() >>> 0
    const text = new TextDecoder().decode(m.HEAPU8.subarray(p, p + (m._kp_result_size() >>> 0)))
    m._kp_result_release()
    return text
  }
  const { set } = sets[60]
  const arts = set.map((a, i) => {
    const p = m._malloc(a.rgba.length) >>> 0
    m.HEAPU8.set(a.rgba, p)
    const analysis = JSON.parse(call('_kp_gang_analyse_art', p, a.w, a.h, 0))
    m._free(p)
    return { ...analysis, id: `a${i + 1}`, name: a.name.replace(/\.png$/, ''), kind: 'raster', fileDpi: FIXTURE_DPI }
  })
  const items = set.map((a, i) => ({ id: `g${i + 1}`, artId: `a${i + 1}`, name: arts[i].name, widthMm: Math.round(a.w * pxMm * 100) / 100,
    heightMm: Math.round(a.h * pxMm * 100) / 100, lockAspect: true, qty: a.qty, allowRotate: true, trim: false }))
  const attempts = 24
  const text = enc.encode(JSON.stringify({ items, roll, arts, attempts, budgetMs: 0 }))
  const p = m._malloc(text.length) >>> 0
  m.HEAPU8.set(text, p)
  // Wall-clock on both sides (the command prints its layout time), best of two: the machine is shared.
  let wasm
  let wasmMs = Infinity
  let native = null
  for (let run = 0; run < 2; run++) {
    const t0 = performance.now()
    wasm = JSON.parse(call('_kp_gang_optimise', p, text.length))
    wasmMs = Math.min(wasmMs, performance.now() - t0)
    const n = gang(sets[60].dir, set, ['--aninhar', '--tempo-s', '0', '--tentativas', String(attempts)])
    if (!native || n.seconds < native.seconds) native = n
  }
  m._free(p)
  const chosen = wasm.report.candidates.find((c) => c.id === 'otimizado')
  console.log(`\nOtimizador, 60 peças, ${attempts} tentativas sem relógio: nativo ${native.seconds.toFixed(1)} s, wasm ${(wasmMs / 1000).toFixed(1)} s` +
    ` (wasm/nativo ${(wasmMs / 1000 / Math.max(0.05, native.seconds)).toFixed(2)}); comprimento nativo ${(native.lengthMm / 10).toFixed(2)} cm,` +
    ` wasm ${(chosen.lengthMm / 10).toFixed(2)} cm${Math.abs(chosen.lengthMm - native.lengthMm) < 0.1 ? ' (a mesma bobina)' : ' (DIFERENTE)'}`)

  // Long rolls at 300 DPI: the 200-piece set nested, then with every quantity doubled (about twice
  // the length): written in bands, the peak memory is that of the decoded arts, not of the roll.
  const big = sets[200]
  console.log('\nExportação a 300 DPI, 57 cm, o conjunto de 200 peças e o mesmo com as quantidades dobradas:')
  for (const factor of [1, 2]) {
    const out = join(work, `bobina-${factor}.png`)
    const copies = big.set.flatMap((a) => ['--copias', `${a.name}=${a.qty * factor}`])
    const timed = spawnSync('/usr/bin/time', ['-v', kolmipro, 'gang', big.dir, '--largura-cm', '57', '--dpi', '300', '--aninhar',
      '--tempo-s', '2', ...copies, '-o', out], { encoding: 'utf8' })
    const peakKb = Number(/Maximum resident set size \(kbytes\): (\d+)/.exec(timed.stderr)?.[1] ?? 0)
    const wall = /Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (.*)/.exec(timed.stderr)?.[1]
    const written = /PNG RGBA gravado: (.*)/.exec(timed.stdout)?.[1] ?? timed.stdout + timed.stderr
    let check
    try {
      check = execFileSync('pngcheck', [out], { encoding: 'utf8' }).trim()
    } catch (e) {
      check = String(e.stdout || e)
    }
    console.log(`  ${written}\n    tempo total ${wall} (2 s de encaixe), pico de memória ${(peakKb / 1024).toFixed(0)} MB\n    ${check}`)
    rmSync(out, { force: true })
  }
} finally {
  rmSync(work, { recursive: true, force: true })
}
