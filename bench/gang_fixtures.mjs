// Die-cut art for the gang sheet benchmark, drawn here from a seed: stars, discs, rings, L-shapes,
// hearts and "script words" (a thick wavy stroke with loops and dots, as lettering), with transparent
// surroundings, 4–18 cm on the long side at 300 DPI, in sets of 20, 60 and 200 pieces with quantities.
// Each art is written as an RGBA PNG recording 300 DPI, and kept in memory for the wasm run.
import { writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { deflateSync } from 'node:zlib'

export const FIXTURE_DPI = 300

function mulberry32(seed) {
  let a = seed >>> 0
  return () => {
    a = (a + 0x6d2b79f5) >>> 0
    let t = a
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

function insidePolygon(pts, x, y) {
  let inside = false
  for (let i = 0, j = pts.length - 1; i < pts.length; j = i++) {
    const [xi, yi] = pts[i]
    const [xj, yj] = pts[j]
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside
  }
  return inside
}

// Shapes in unit coordinates (0..1 across the art's box); each returns an inside test.
const SHAPES = {
  star: (r) => {
    const n = 5 + Math.floor(r() * 3)
    const inner = 0.38 + r() * 0.12
    const pts = []
    for (let k = 0; k < 2 * n; k++) {
      const a = (Math.PI * k) / n - Math.PI / 2
      const rad = k % 2 ? inner * 0.5 : 0.5
      pts.push([0.5 + rad * Math.cos(a), 0.5 + rad * Math.sin(a)])
    }
    return { aspect: 1, inside: (x, y) => insidePolygon(pts, x, y) }
  },
  disc: () => ({ aspect: 1, inside: (x, y) => (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.25 }),
  ring: (r) => {
    const hole = 0.25 + r() * 0.12
    return { aspect: 1, inside: (x, y) => { const d = (x - 0.5) ** 2 + (y - 0.5) ** 2; return d <= 0.25 && d >= hole * hole } }
  },
  lshape: (r) => {
    const t = 0.3 + r() * 0.15
    return { aspect: 0.7 + r() * 0.6, inside: (x, y) => x <= t || y >= 1 - t }
  },
  heart: () => ({
    aspect: 1.1,
    inside: (x, y) => { const X = (x - 0.5) * 2.4, Y = (0.45 - y) * 2.4; return (X * X + Y * Y - 1) ** 3 - X * X * Y ** 3 <= 0 },
  }),
  script: (r) => {
    const waves = 2 + r() * 3, amp = 0.18 + r() * 0.1, thick = 0.07 + r() * 0.04, phase = r() * 6
    const loops = [0.2, 0.5, 0.8].map((cx) => [cx + (r() - 0.5) * 0.1, 0.35 + r() * 0.3, 0.08 + r() * 0.06])
    return {
      aspect: 0.28 + r() * 0.15, // wide lettering
      inside: (x, y) => {
        if (x < 0.03 || x > 0.97) return false
        const cy = 0.5 + amp * Math.sin(phase + x * waves * Math.PI * 2)
        if (Math.abs(y - cy) <= thick) return true
        for (const [lx, ly, lr] of loops) {
          const d = Math.hypot((x - lx) * 3.2, y - ly)
          if (d <= lr + thick * 0.7 && d >= lr - thick * 0.7) return true
        }
        return Math.hypot((x - 0.9) * 3.2, y - 0.12) <= 0.06
      },
    }
  },
}
const KINDS = Object.keys(SHAPES)

const CRC = new Int32Array(256).map((_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c
})
function crc32(bytes) {
  let c = -1
  for (const b of bytes) c = CRC[(c ^ b) & 255] ^ (c >>> 8)
  return (c ^ -1) >>> 0
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length)
  out.writeUInt32BE(data.length, 0)
  out.write(type, 4, 'latin1')
  data.copy(out, 8)
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length)
  return out
}

export function encodePng(w, h, rgba, dpi) {
  const ihdr = Buffer.alloc(13)
  ihdr.writeUInt32BE(w, 0), ihdr.writeUInt32BE(h, 4), ihdr.set([8, 6, 0, 0, 0], 8)
  const phys = Buffer.alloc(9)
  const ppm = Math.round(dpi / 0.0254)
  phys.writeUInt32BE(ppm, 0), phys.writeUInt32BE(ppm, 4), (phys[8] = 1)
  const raw = Buffer.alloc((w * 4 + 1) * h)
  for (let y = 0; y < h; y++) Buffer.from(rgba.buffer, rgba.byteOffset + y * w * 4, w * 4).copy(raw, y * (w * 4 + 1) + 1)
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('pHYs', phys),
    chunk('IDAT', deflateSync(raw, { level: 3 })), chunk('IEND', Buffer.alloc(0))])
}

function drawArt(kind, r) {
  const shape = SHAPES[kind](r)
  const longCm = 4 + r() * 14
  const longPx = Math.round((longCm / 2.54) * FIXTURE_DPI)
  const w = shape.aspect >= 1 ? Math.round(longPx / shape.aspect) : longPx
  const h = shape.aspect >= 1 ? longPx : Math.round(longPx * shape.aspect)
  const rgba = new Uint8Array(w * h * 4)
  const colour = [Math.floor(r() * 200) + 30, Math.floor(r() * 200) + 30, Math.floor(r() * 200) + 30]
  let ink = 0
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++)
      if (shape.inside((x + 0.5) / w, (y + 0.5) / h)) {
        rgba.set([...colour, 255], (y * w + x) * 4)
        ink++
      }
  return { w, h, rgba, ink }
}

// `pieces` copies over `arts` distinct arts, written into `dir`.
export function makeGangSet(dir, arts, pieces, seed) {
  const r = mulberry32(seed)
  const set = []
  for (let i = 0; i < arts; i++) {
    const kind = KINDS[i % KINDS.length]
    const art = drawArt(kind, r)
    const name = `${String(i + 1).padStart(2, '0')}-${kind}.png`
    writeFileSync(join(dir, name), encodePng(art.w, art.h, art.rgba, FIXTURE_DPI))
    set.push({ name, kind, ...art, qty: 1 })
  }
  for (let extra = pieces - arts; extra > 0; extra--) set[Math.floor(r() * arts)].qty++
  return set
}
