// The two built-in sample artworks, drawn by code (no file): a golden emblem on transparency and a
// colourful shaded sphere. They let a new user try every tool before sending their own art.
import type { RasterImage } from './document/artwork'

export type SampleId = 'emblem' | 'sphere'
export const SAMPLE_TITLES: Record<SampleId, string> = {
  emblem: 'Exemplo: emblema dourado',
  sphere: 'Exemplo: esfera colorida',
}

function star(ctx: OffscreenCanvasRenderingContext2D, cx: number, cy: number, outer: number, inner: number, points: number) {
  ctx.beginPath()
  for (let i = 0; i < points * 2; i++) {
    const r = i % 2 ? inner : outer
    const a = -Math.PI / 2 + (i * Math.PI) / points
    ctx.lineTo(cx + r * Math.cos(a), cy + r * Math.sin(a))
  }
  ctx.closePath()
}

function drawEmblem(ctx: OffscreenCanvasRenderingContext2D, s: number) {
  const c = s / 2
  const gold = ctx.createLinearGradient(0, 0, s, s)
  gold.addColorStop(0, '#fff1a8')
  gold.addColorStop(0.45, '#e0a526')
  gold.addColorStop(1, '#8a5a12')
  ctx.fillStyle = gold
  ctx.beginPath()
  ctx.arc(c, c, s * 0.46, 0, Math.PI * 2)
  ctx.fill()
  ctx.fillStyle = '#1f1a14'
  ctx.beginPath()
  ctx.arc(c, c, s * 0.38, 0, Math.PI * 2)
  ctx.fill()
  ctx.fillStyle = gold
  star(ctx, c, c, s * 0.3, s * 0.12, 5)
  ctx.fill()
  ctx.strokeStyle = '#f6d66b'
  ctx.lineWidth = s * 0.012
  for (let i = 0; i < 24; i++) {
    const a = (i * Math.PI) / 12
    ctx.beginPath()
    ctx.moveTo(c + Math.cos(a) * s * 0.4, c + Math.sin(a) * s * 0.4)
    ctx.lineTo(c + Math.cos(a) * s * 0.44, c + Math.sin(a) * s * 0.44)
    ctx.stroke()
  }
}

function drawSphere(ctx: OffscreenCanvasRenderingContext2D, s: number) {
  const c = s / 2
  const r = s * 0.42
  const hues = ctx.createLinearGradient(c - r, c - r, c + r, c + r)
  hues.addColorStop(0, '#ff4f8b')
  hues.addColorStop(0.35, '#ffb13b')
  hues.addColorStop(0.65, '#32c7a1')
  hues.addColorStop(1, '#3b5bff')
  ctx.fillStyle = hues
  ctx.beginPath()
  ctx.arc(c, c, r, 0, Math.PI * 2)
  ctx.fill()
  const light = ctx.createRadialGradient(c - r * 0.35, c - r * 0.4, r * 0.05, c, c, r)
  light.addColorStop(0, 'rgba(255,255,255,0.85)')
  light.addColorStop(0.35, 'rgba(255,255,255,0.1)')
  light.addColorStop(1, 'rgba(0,0,0,0.55)')
  ctx.fillStyle = light
  ctx.beginPath()
  ctx.arc(c, c, r, 0, Math.PI * 2)
  ctx.fill()
}

export function drawSample(id: SampleId): RasterImage {
  const size = id === 'emblem' ? 1200 : 1400
  const canvas = new OffscreenCanvas(size, size)
  const ctx = canvas.getContext('2d')!
  if (id === 'emblem') drawEmblem(ctx, size)
  else drawSphere(ctx, size)
  const { data } = ctx.getImageData(0, 0, size, size)
  return { width: size, height: size, data }
}
