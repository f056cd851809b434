// Vectorising and SVG import. Ratios against a named peer in the same run; nothing is asserted.
//  1. `kolmipro trace` against potrace on letters and logos drawn by ImageMagick at 2400 px:
//     wall time, nodes (path commands) and the largest deviation from the input's edge, with both
//     SVGs rasterised the same way at the input size (the nonzero scanline fill below: this
//     ImageMagick has no SVG reader). Goals: time ≤ potrace, nodes ≤ 1.5 × potrace
//     at equal or smaller deviation.
//  2. Import of a 30 MiB SVG of 60,000 objects: native (`kolmipro svg-check`, wall time and peak
//     resident memory from /usr/bin/time) and engine.wasm under Node (time, module memory).
//   node bench/vector.bench.mjs [native build dir] [wasm build dir]   (defaults build/native, build/wasm)
import { execFileSync, spawnSync } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'
import { pathToFileURL } from 'node:url'

const [nativeDir = 'build/native', wasmDir = 'build/wasm'] = process.argv.slice(2)
const kolmipro = resolve(nativeDir, 'cli/kolmipro')
const dir = mkdtempSync(join(tmpdir(), 'kp-vector-bench-'))
const SIDE = 2400

function run(cmd, args) {
  const t0 = performance.now()
  const r = spawnSync(cmd, args, { encoding: 'utf8' })
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')}: ${r.stderr}`)
  return performance.now() - t0
}

// Grey pixels of an image as a 0/1 ink mask (ink = darker than mid grey).
function mask(file) {
  const raw = execFileSync('convert', [file, '-background', 'white', '-flatten', '-colorspace', 'Gray', '-depth', '8', 'gray:-'], {
    maxBuffer: 1 << 28,
  })
  return Uint8Array.from(raw, (v) => (v < 128 ? 1 : 0))
}

// Exact Euclidean distance transform (Felzenszwalb–Huttenlocher) to the pixels where `seed` is 1.
function distanceTo(seed, w, h) {
  const INF = 1e20
  const f = new Float64Array(Math.max(w, h)), d = new Float64Array(Math.max(w, h))
  const v = new Int32Array(Math.max(w, h)), z = new Float64Array(Math.max(w, h) + 1)
  const grid = new Float64Array(w * h)
  for (let i = 0; i < w * h; i++) grid[i] = seed[i] ? 0 : INF
  const pass = (n, get, set) => {
    for (let q = 0; q < n; q++) f[q] = get(q)
    let k = 0
    v[0] = 0; z[0] = -INF; z[1] = INF
    for (let q = 1; q < n; q++) {
      let s = (f[q] + q * q - (f[v[k]] + v[k] * v[k])) / (2 * q - 2 * v[k])
      while (s <= z[k]) { k--; s = (f[q] + q * q - (f[v[k]] + v[k] * v[k])) / (2 * q - 2 * v[k]) }
      k++; v[k] = q; z[k] = s; z[k + 1] = INF
    }
    k = 0
    for (let q = 0; q < n; q++) { while (z[k + 1] < q) k++; d[q] = (q - v[k]) ** 2 + f[v[k]] }
    for (let q = 0; q < n; q++) set(q, d[q])
  }
  for (let x = 0; x < w; x++) pass(h, (y) => grid[y * w + x], (y, val) => { grid[y * w + x] = val })
  for (let y = 0; y < h; y++) pass(w, (x) => grid[y * w + x], (x, val) => { grid[y * w + x] = val })
  return grid
}

// Largest distance from a pixel where the traced result differs from the input to the input's edge.
function deviation(input, traced, w, h) {
  const edge = new Uint8Array(w * h)
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = y * w + x
      if ((x + 1 < w && input[i] !== input[i + 1]) || (y + 1 < h && input[i] !== input[i + w])) edge[i] = 1
    }
  const dist = distanceTo(edge, w, h)
  let worst = 0
  for (let i = 0; i < w * h; i++) if (input[i] !== traced[i]) worst = Math.max(worst, Math.sqrt(dist[i]))
  return worst
}

// Nonzero scanline fill of the paths of a tracer's SVG (M/L/C/Z in either case, an optional
// group transform "translate(a,b) scale(c,d)" as potrace writes), sampled at pixel centres.
function rasterise(text, w, h) {
  let tx = 0, ty = 0, sx = 1, sy = 1
  const g = text.match(/transform="translate\(([-\d.e]+)[ ,]([-\d.e]+)\) scale\(([-\d.e]+)[ ,]([-\d.e]+)\)"/)
  if (g) [tx, ty, sx, sy] = g.slice(1).map(Number)
  const edges = []
  for (const m of text.matchAll(/<path[^>]*\sd="([^"]*)"/g)) {
    const tokens = m[1].match(/[MLCZmlcz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g) ?? []
    let cmd = '', x = 0, y = 0, x0 = 0, y0 = 0, i = 0
    const add = (ax, ay, bx, by) => edges.push([tx + sx * ax, ty + sy * ay, tx + sx * bx, ty + sy * by])
    while (i < tokens.length) {
      if (/[MLCZmlcz]/.test(tokens[i])) cmd = tokens[i++]
      const rel = cmd === cmd.toLowerCase(), c = cmd.toUpperCase()
      const bx = rel ? x : 0, by = rel ? y : 0
      if (c === 'Z') { add(x, y, x0, y0); x = x0; y = y0; continue }
      const n = (k) => Number(tokens[i + k])
      if (c === 'M') { x = x0 = bx + n(0); y = y0 = by + n(1); i += 2; cmd = rel ? 'l' : 'L'; continue }
      if (c === 'L') { add(x, y, bx + n(0), by + n(1)); x = bx + n(0); y = by + n(1); i += 2; continue }
      const [x1, y1, x2, y2, x3, y3] = [0, 1, 2, 3, 4, 5].map((k) => (k % 2 ? by : bx) + n(k))
      let px = x, py = y
      for (let s = 1; s <= 16; s++) {
        const t = s / 16, u = 1 - t
        const qx = u * u * u * x + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3
        const qy = u * u * u * y + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3
        add(px, py, qx, qy); px = qx; py = qy
      }
      x = x3; y = y3; i += 6
    }
  }
  const out = new Uint8Array(w * h)
  const rows = Array.from({ length: h }, () => [])
  for (const [ax, ay, bx, by] of edges) {
    if (ay === by) continue
    const dir = by > ay ? 1 : -1
    const lo = Math.max(0, Math.ceil(Math.min(ay, by) - 0.5)), hi = Math.min(h - 1, Math.ceil(Math.max(ay, by) - 0.5) - 1)
    for (let r = lo; r <= hi; r++) { const yc = r + 0.5; rows[r].push([ax + ((yc - ay) / (by - ay)) * (bx - ax), dir]) }
  }
  for (let r = 0; r < h; r++) {
    const xs = rows[r].sort((a, b) => a[0] - b[0])
    let wind = 0
    for (let k = 0; k + 1 < xs.length; k++) {
      wind += xs[k][1]
      if (wind === 0) continue
      const from = Math.max(0, Math.ceil(xs[k][0] - 0.5)), to = Math.min(w - 1, Math.ceil(xs[k + 1][0] - 0.5) - 1)
      for (let c = from; c <= to; c++) out[r * w + c] = 1
    }
  }
  return out
}

const nodes = (svg) => (svg.match(/[MLCQAHVSTZmlcqahvstz]/g) ?? []).length - (svg.match(/[a-z]+=/gi) ?? []).length

const art = {
  'letras-serifa': ['-font', 'DejaVu-Serif-Bold', '-pointsize', '620', '-annotate', '+80+900', 'Rag&', '-pointsize', '420', '-annotate', '+120+1700', 'KolmiPro'],
  'letras-sans': ['-font', 'DejaVu-Sans', '-pointsize', '300', '-annotate', '+60+500', 'DTF Silk 2024', '-pointsize', '300', '-annotate', '+60+1100', 'ágil, rápido!', '-pointsize', '200', '-annotate', '+60+1600', 'Estampa & Cia.'],
  'logo-formas': ['-draw', 'circle 1200,1200 1200,200', '-fill', 'white', '-draw', 'circle 1200,1200 1200,500', '-fill', 'black',
    '-draw', 'polygon 1200,620 1420,1100 1900,1150 1530,1460 1650,1950 1200,1680 750,1950 870,1460 500,1150 980,1100',
    '-draw', 'roundrectangle 200,2150 2200,2350 60,60', '-fill', 'white', '-draw', 'ellipse 1200,1250 120,60 0,360'],
}

console.log('1) Traçado em cor única a 2400 px: kolmipro trace × potrace (mesma execução)')
console.log('arte               tempo kp/potrace   nós kp/potrace (kp, potrace)   desvio máx. px kp / potrace')
for (const [name, draw] of Object.entries(art)) {
  const png = join(dir, `${name}.png`)
  execFileSync('convert', ['-size', `${SIDE}x${SIDE}`, 'xc:white', '-fill', 'black', ...draw, png])
  execFileSync('convert', [png, '-threshold', '50%', join(dir, `${name}.pbm`)])
  const ours = join(dir, `${name}-kp.svg`), theirs = join(dir, `${name}-potrace.svg`)
  const tKp = Math.min(...[0, 1, 2].map(() => run(kolmipro, ['trace', png, '-o', ours])))
  const tPo = Math.min(...[0, 1, 2].map(() => run('potrace', ['-s', '-o', theirs, join(dir, `${name}.pbm`)])))
  const input = mask(png)
  const dKp = deviation(input, rasterise(readFileSync(ours, 'utf8'), SIDE, SIDE), SIDE, SIDE)
  const dPo = deviation(input, rasterise(readFileSync(theirs, 'utf8'), SIDE, SIDE), SIDE, SIDE)
  const nKp = nodes(readFileSync(ours, 'utf8')), nPo = nodes(readFileSync(theirs, 'utf8'))
  console.log(`${name.padEnd(18)} ${(tKp / tPo).toFixed(2).padStart(8)} (${tKp.toFixed(0)}/${tPo.toFixed(0)} ms)` +
    `   ${(nKp / nPo).toFixed(2).padStart(6)} (${nKp}, ${nPo})   ${dKp.toFixed(2)} / ${dPo.toFixed(2)}`)
}

console.log('\n2) Importação de um SVG de 30 MiB com 60.000 objetos')
let svg = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 6000 6000">\n'
const pad = ' '.repeat(12)
let i = 0
while (i < 60000) {
  const x = (i % 240) * 25, y = Math.floor(i / 240) * 24
  let d = `M${x} ${y}`
  for (let k = 0; k < 9; k++) d += ` C${x + k * 0.5} ${y + 3.25} ${x + k * 0.5 + 1.125} ${y + 7.5} ${x + k * 0.5 + 2} ${y + 12.75}`
  svg += `<g transform="translate(1 2)" fill="#${(i * 2654435761 % 16777216).toString(16).padStart(6, '0')}"><path id="p${i}" d="${d} Z"${pad}/></g>\n`
  i++
}
svg += '</svg>\n'
const big = join(dir, 'grande.svg')
writeFileSync(big, svg)
console.log(`arquivo: ${(Buffer.byteLength(svg) / 1048576).toFixed(1)} MiB, ${i} objetos`)
const timed = spawnSync('/usr/bin/time', ['-f', '%e %M', kolmipro, 'svg-check', big], { encoding: 'utf8' })
const [secs, kb] = timed.stderr.trim().split('\n').pop().split(' ').map(Number)
console.log(`nativo (kolmipro svg-check, leitura + validador + importação): ${(secs * 1000).toFixed(0)} ms, pico ${(kb / 1024).toFixed(0)} MiB`)
const engineDir = resolve(wasmDir, 'engine')
if (existsSync(join(engineDir, 'engine.mjs'))) {
  const { default: createEngine } = await import(pathToFileURL(join(engineDir, 'engine.mjs')).href)
  const m = await createEngine({ wasmBinary: readFileSync(join(engineDir, 'engine.wasm')) })
  const bytes = new TextEncoder().encode(svg)
  const before = m.HEAPU8.length
  const t0 = performance.now()
  const p = m._malloc(bytes.length) >>> 0
  m.HEAPU8.set(bytes, p)
  const status = m._kp_vector_import(p, bytes.length)
  m._free(p)
  const json = new TextDecoder().decode(m.HEAPU8.subarray(m._kp_result_ptr() >>> 0, (m._kp_result_ptr() >>> 0) + (m._kp_result_size() >>> 0)))
  m._kp_result_release()
  const t = performance.now() - t0
  const objects = status === 0 ? JSON.parse(json).document.objects.length : -1
  console.log(`wasm (kp_vector_import, cópia + importação + JSON): ${t.toFixed(0)} ms, memória do módulo ${(before / 1048576).toFixed(0)} → ${(m.HEAPU8.length / 1048576).toFixed(0)} MiB, ${objects} objetos`)
} else {
  console.log(`wasm: ${engineDir}/engine.mjs não encontrado (compile o módulo)`)
}
rmSync(dir, { recursive: true, force: true })
