// Colour vectorising against imagetracerjs (npm, the common JavaScript colour tracer) on the same
// inputs drawn by ImageMagick: flat logos with 3, 6 and 12 colours, a cartoon illustration and a
// photograph-like plasma. Each side gets the settings it calls equivalent: the same number of colours,
// our "logo" kind for the logos and "illustration" (stacked layers) for the others. Both SVGs are
// rendered with rsvg-convert at the input size and compared with the input: mean colour error (RGB
// distance), share of pixels off by more than 40, and gaps (opaque input pixels the SVG leaves
// uncovered). Ours is `kolmipro vetorizar` (native, decoding and analysis included); the peer runs
// in this Node process on the decoded pixels. Times are processor time (user + system), which a
// machine busy with other work does not inflate. Nothing is asserted.
//   node bench/vector_color.bench.mjs [native build dir]
import { execFileSync, spawnSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { join, resolve } from 'node:path'

const [nativeDir = 'build/native'] = process.argv.slice(2)
const kolmipro = resolve(nativeDir, 'cli/kolmipro')
const ImageTracer = createRequire(import.meta.url)('imagetracerjs')
const dir = mkdtempSync(join(tmpdir(), 'kp-color-bench-'))
const W = 800, H = 600

const palette = ['#d62828', '#003049', '#fcbf49', '#2a9d8f', '#e76f51', '#6a4c93', '#8ac926', '#1982c4', '#ff595e', '#222222', '#bbbbbb', '#f4a261']
function logo(colours) {
  const file = join(dir, `logo${colours}.png`)
  const draw = []
  for (let i = 0; i < colours - 1; i++) {
    const x = 120 + ((i * 157) % 560), y = 110 + ((i * 89) % 380), r = 60 + ((i * 37) % 70)
    draw.push('-fill', palette[i], '-draw', i % 2 ? `circle ${x},${y} ${x + r},${y}` : `roundrectangle ${x - r},${y - r / 2} ${x + r},${y + r / 2} 20,20`)
  }
  execFileSync('convert', ['-size', `${W}x${H}`, 'xc:white', ...draw, '-fill', palette[colours - 1], '-font', 'DejaVu-Sans-Bold', '-pointsize', '110', '-draw', "text 150,360 'KOLMI'", file])
  return { name: `logo, ${colours} cores`, file, colours, kind: 'logo' }
}
function cartoon() {
  const file = join(dir, 'cartoon.png')
  execFileSync('convert', ['-size', `${W}x${H}`, 'xc:#87ceeb', '-fill', '#2e8b57', '-draw', 'ellipse 400,600 560,220 180,360',
    '-fill', '#ffdd55', '-stroke', 'black', '-strokewidth', '6', '-draw', 'circle 400,260 400,100', '-fill', 'white',
    '-draw', 'circle 345,220 345,188', '-draw', 'circle 455,220 455,188', '-fill', 'black', '-draw', 'circle 350,225 350,210',
    '-draw', 'circle 450,225 450,210', '-fill', '#cc3333', '-draw', 'ellipse 400,315 65,32 0,180', '-fill', '#8b4513',
    '-draw', 'polygon 110,520 150,340 190,520', '-stroke', 'none', '-fill', '#ffffff80', '-draw', 'ellipse 640,110 90,40 0,360', file])
  return { name: 'ilustração (desenho)', file, colours: 16, kind: 'illustration' }
}
function photo() {
  const file = join(dir, 'photo.png')
  execFileSync('convert', ['-seed', '7', '-size', `${W}x${H}`, 'plasma:fractal', '-blur', '0x2', file])
  return { name: 'foto (plasma)', file, colours: 48, kind: 'illustration' }
}

const rgba = (file, w = W, h = H) =>
  new Uint8Array(execFileSync('convert', [file, '-background', 'none', '-resize', `${w}x${h}!`, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 28 }))
const render = (svg, out) => (execFileSync('rsvg-convert', ['-w', String(W), '-h', String(H), '-o', out, svg]), rgba(out))

function fidelity(input, output) {
  let err = 0, off = 0, gaps = 0, opaque = 0
  for (let i = 0; i < input.length; i += 4) {
    if (input[i + 3] < 128) continue
    opaque++
    if (output[i + 3] < 128) { gaps++; continue }
    const d = Math.hypot(input[i] - output[i], input[i + 1] - output[i + 1], input[i + 2] - output[i + 2])
    err += d
    if (d > 40) off++
  }
  return { err: err / opaque, off: off / opaque, gaps }
}

function pathNodes(svg) {
  let n = 0
  for (const m of svg.matchAll(/ d="([^"]*)"/g)) n += (m[1].match(/[MLCQZmlcqz]/g) ?? []).length
  return n
}

const rows = []
for (const input of [logo(3), logo(6), logo(12), cartoon(), photo()]) {
  const pixels = rgba(input.file)
  const ours = join(dir, 'ours.svg')
  const r = spawnSync('/usr/bin/time', ['-f', 'cpu %U %S', kolmipro, 'vetorizar', input.file, '-o', ours, '--tipo', input.kind, '--cores', String(input.colours), '--traco', '0'], { encoding: 'utf8' })
  if (r.status !== 0) throw new Error(r.stderr)
  const [, user, sys] = r.stderr.match(/cpu ([\d.]+) ([\d.]+)/)
  const oursMs = (Number(user) + Number(sys)) * 1000
  const oursSvg = readFileSync(ours, 'utf8')
  const t1 = process.cpuUsage()
  const peerSvg = ImageTracer.imagedataToSVG({ width: W, height: H, data: pixels }, { numberofcolors: input.colours, pathomit: 8, colorquantcycles: 3 })
  const used = process.cpuUsage(t1)
  const peerMs = (used.user + used.system) / 1000
  const peer = join(dir, 'peer.svg')
  execFileSync('tee', [peer], { input: peerSvg, stdio: ['pipe', 'ignore', 'inherit'] })
  const fo = fidelity(pixels, render(ours, join(dir, 'ours.png')))
  const fp = fidelity(pixels, render(peer, join(dir, 'peer.png')))
  rows.push({
    input: input.name,
    'CPU ms (nosso / par)': `${oursMs.toFixed(0)} / ${peerMs.toFixed(0)}`,
    'caminhos': `${(oursSvg.match(/<path/g) ?? []).length} / ${(peerSvg.match(/<path/g) ?? []).length}`,
    'nós': `${pathNodes(oursSvg)} / ${pathNodes(peerSvg)}`,
    'KB': `${(statSync(ours).size / 1024).toFixed(0)} / ${(statSync(peer).size / 1024).toFixed(0)}`,
    'erro médio': `${fo.err.toFixed(1)} / ${fp.err.toFixed(1)}`,
    '> 40': `${(fo.off * 100).toFixed(2)}% / ${(fp.off * 100).toFixed(2)}%`,
    'frestas': `${fo.gaps} / ${fp.gaps}`,
  })
}
console.table(rows)
rmSync(dir, { recursive: true, force: true })
