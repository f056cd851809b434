// Drawing of the mockup scene on a 2D canvas, in world units (the 1000 × 1100 shirt scene): the
// floor shadow, the garment with its drop shadow, then, clipped to its outline, the shading maps, the
// art, textures and (simulated shirt) seams, in that order; and the presentation backdrop of exports.
import type { Fabric } from './fabric_state'
import { COLLAR_OPENING, COLLAR_RIB, shirtLuminance, type MockupModel } from './mockup_model'
import { WORLD_H, WORLD_W, type Rect } from './placement'

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D
type Drawable = CanvasImageSource & { width: number; height: number }

export type SceneInput = Readonly<{
  shirt: string // "#rrggbb"
  art: Drawable | null
  rect: Rect | null // the art's rectangle
  backdrop: boolean // the floor shadow
  model: MockupModel
  fabric: Fabric | null // the simulated shirt's, when ready
}>

function scratch(w: number, h: number): OffscreenCanvas | HTMLCanvasElement {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h)
  const c = document.createElement('canvas')
  c.width = w
  c.height = h
  return c
}

/** "#rrggbb" mixed toward black by `t`. */
export function towardBlack(hex: string, t: number): string {
  const n = parseInt(hex.replace('#', ''), 16)
  const c = [(n >> 16) & 255, (n >> 8) & 255, n & 255].map((v) => Math.round(v * (1 - t)))
  return `rgb(${c[0]},${c[1]},${c[2]})`
}

/** Alpha of the knit texture at `s` device pixels per unit (0: not drawn). */
export function knitAlpha(s: number): number {
  const a = Math.min(1, Math.max(0, (6 * s - 3) / 7)) * 0.3
  return a < 0.01 ? 0 : a
}

let noiseTile: OffscreenCanvas | HTMLCanvasElement | null = null
function noise(): OffscreenCanvas | HTMLCanvasElement {
  if (noiseTile) return noiseTile
  const c = scratch(160, 160)
  const ctx = c.getContext('2d') as Ctx
  const img = ctx.createImageData(160, 160)
  let state = 12345
  for (let i = 0; i < 160 * 160; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    const v = 110 + (state >>> 25)
    img.data[i * 4] = img.data[i * 4 + 1] = img.data[i * 4 + 2] = v
    img.data[i * 4 + 3] = 255
  }
  ctx.putImageData(img, 0, 0)
  return (noiseTile = c)
}

let knitTile: OffscreenCanvas | HTMLCanvasElement | null = null
function knit(): OffscreenCanvas | HTMLCanvasElement {
  if (knitTile) return knitTile
  const c = scratch(24, 24)
  const ctx = c.getContext('2d') as Ctx
  ctx.fillStyle = 'rgb(128,128,128)'
  ctx.fillRect(0, 0, 24, 24)
  ctx.lineCap = 'round'
  const strokes = (dx: number, dy: number, width: number, colour: string) => {
    ctx.lineWidth = width
    ctx.strokeStyle = colour
    for (let i = 0; i < 2; i++)
      for (let j = 0; j < 3; j++) {
        const ox = i * 12 + dx
        const oy = j * 8 + dy
        ctx.beginPath()
        ctx.moveTo(ox + 2, oy + 1.2)
        ctx.lineTo(ox + 6, oy + 7)
        ctx.moveTo(ox + 10, oy + 1.2)
        ctx.lineTo(ox + 6, oy + 7)
        ctx.stroke()
      }
  }
  strokes(0, 0, 3.6, 'rgba(40,40,40,0.75)')
  strokes(-0.5, -0.4, 1.7, 'rgba(235,235,235,0.9)')
  return (knitTile = c)
}

function pattern(ctx: Ctx, tile: Drawable, unitsPerTile: number): CanvasPattern {
  const p = ctx.createPattern(tile, 'repeat')!
  p.setTransform(new DOMMatrix().scale(unitsPerTile / tile.width))
  return p
}

function softEllipse(ctx: Ctx, cx: number, cy: number, rx: number, ry: number, angle: number, white: boolean, alpha: number) {
  ctx.save()
  ctx.globalCompositeOperation = white ? 'screen' : 'multiply'
  ctx.translate(cx, cy)
  ctx.rotate(angle)
  ctx.scale(rx, ry)
  const g = ctx.createRadialGradient(0, 0, 0, 0, 0, 1)
  const c = white ? '255,255,255' : '0,0,0'
  g.addColorStop(0, `rgba(${c},${alpha})`)
  g.addColorStop(1, `rgba(${c},0)`)
  ctx.fillStyle = g
  ctx.beginPath()
  ctx.arc(0, 0, 1, 0, Math.PI * 2)
  ctx.fill()
  ctx.restore()
}

/** The simulated shirt's plain shading, drawn while its fabric is not ready. */
function fallbackShading(ctx: Ctx) {
  ctx.save()
  ctx.globalCompositeOperation = 'multiply'
  const h = ctx.createLinearGradient(0, 0, WORLD_W, 0)
  for (const [at, a] of [[0, 0.34], [0.16, 0.06], [0.3, 0], [0.7, 0], [0.86, 0.08], [1, 0.38]]) h.addColorStop(at, `rgba(0,0,0,${a})`)
  ctx.fillStyle = h
  ctx.fillRect(0, 0, WORLD_W, WORLD_H)
  const v = ctx.createLinearGradient(0, 60, 0, 1060)
  v.addColorStop(0, 'rgba(0,0,0,0)')
  v.addColorStop(1, 'rgba(0,0,0,0.16)')
  ctx.fillStyle = v
  ctx.fillRect(0, 0, WORLD_W, WORLD_H)
  for (const x of [196, 804]) {
    const g = ctx.createRadialGradient(x, 392, 4, x, 392, 120)
    g.addColorStop(0, 'rgba(0,0,0,0.34)')
    g.addColorStop(1, 'rgba(0,0,0,0)')
    ctx.fillStyle = g
    ctx.fillRect(x - 120, 272, 240, 240)
  }
  ctx.restore()
  softEllipse(ctx, 330, 700, 70, 340, 0.1, true, 0.13)
  softEllipse(ctx, 690, 640, 60, 320, -0.08, true, 0.1)
  softEllipse(ctx, 500, 900, 150, 150, 0, true, 0.06)
  softEllipse(ctx, 430, 780, 38, 260, 0.05, false, 0.14)
  softEllipse(ctx, 760, 560, 34, 250, -0.06, false, 0.12)
  softEllipse(ctx, 500, 300, 260, 90, 0, true, 0.07)
}

function seams(ctx: Ctx, shirt: string) {
  ctx.save()
  ctx.lineWidth = 2
  ctx.strokeStyle = 'rgba(0,0,0,0.18)'
  ctx.setLineDash([7, 6])
  ctx.stroke(new Path2D('M196 1008 Q500 1040 806 1008'))
  ctx.stroke(new Path2D('M27 311 L156 394'))
  ctx.stroke(new Path2D('M973 311 L844 394'))
  ctx.setLineDash([])
  ctx.strokeStyle = 'rgba(0,0,0,0.16)'
  ctx.stroke(new Path2D('M158 142 Q210 300 194 372'))
  ctx.stroke(new Path2D('M842 142 Q790 300 806 372'))
  ctx.lineWidth = 30
  ctx.lineCap = 'round'
  ctx.strokeStyle = towardBlack(shirt, 0.1)
  ctx.stroke(new Path2D(COLLAR_RIB))
  ctx.lineCap = 'butt'
  ctx.setLineDash([2, 5])
  ctx.lineWidth = 3
  ctx.strokeStyle = 'rgba(255,255,255,0.16)'
  ctx.stroke(new Path2D('M392 78 Q500 214 608 78'))
  ctx.restore()
}

/** The part of a world-sized map under `r`, kept where the art has alpha, composited over the art. */
function shadeArt(ctx: Ctx, map: Drawable, art: Drawable, r: Rect, s: number, mode: GlobalCompositeOperation, alpha: number) {
  if (alpha <= 0.005) return
  const w = Math.max(32, Math.round(Math.min(2048, r.w * s, art.width)))
  const h = Math.max(1, Math.round((w * r.h) / r.w))
  const c = scratch(w, h)
  const sc = c.getContext('2d') as Ctx
  const kx = map.width / WORLD_W
  const ky = map.height / WORLD_H
  sc.drawImage(map, r.x * kx, r.y * ky, r.w * kx, r.h * ky, 0, 0, w, h)
  sc.globalCompositeOperation = 'destination-in'
  sc.drawImage(art, 0, 0, w, h)
  ctx.save()
  ctx.globalCompositeOperation = mode
  ctx.globalAlpha = alpha
  ctx.drawImage(c, r.x, r.y, r.w, r.h)
  ctx.restore()
}

/** The scene on `ctx`, whose transform maps world units to the surface; `s` = device pixels per unit. */
export function drawScene(ctx: Ctx, input: SceneInput, s: number): void {
  const { model, art, rect, shirt } = input
  const photoBase = model.base
  const outline = new Path2D(model.outline)
  const lum = shirtLuminance(shirt)
  const simulated = model.simulated
  const fabric = simulated ? input.fabric : null
  const light = simulated ? fabric?.light ?? null : model.detail ? model.light : null
  const shadow = simulated ? fabric?.shadow ?? null : model.detail ? model.shadow : null
  ctx.save()
  if (input.backdrop) {
    ctx.save()
    ctx.translate(500, photoBase ? 1068 : 1062)
    ctx.scale(1, 0.1)
    const g = ctx.createRadialGradient(0, 0, 10, 0, 0, 340)
    g.addColorStop(0, 'rgba(8,10,18,0.42)')
    g.addColorStop(1, 'rgba(8,10,18,0)')
    ctx.fillStyle = g
    ctx.beginPath()
    ctx.arc(0, 0, 340, 0, Math.PI * 2)
    ctx.fill()
    ctx.restore()
  }
  ctx.save()
  ctx.shadowColor = 'rgba(8,10,22,0.38)'
  ctx.shadowBlur = 30 * s
  ctx.shadowOffsetY = 12 * s
  if (photoBase) ctx.drawImage(photoBase, 0, 0, WORLD_W, WORLD_H)
  else {
    ctx.fillStyle = shirt
    ctx.fill(outline)
  }
  ctx.restore()
  ctx.save()
  ctx.clip(outline)
  if (simulated) {
    ctx.fillStyle = towardBlack(shirt, 0.38)
    ctx.fill(new Path2D(COLLAR_OPENING))
  }
  if (light) {
    ctx.save()
    ctx.globalCompositeOperation = 'screen'
    ctx.globalAlpha = Math.max(0, 0.5 - 0.34 * lum)
    ctx.drawImage(light, 0, 0, WORLD_W, WORLD_H)
    ctx.restore()
  }
  if (art && rect) {
    ctx.save()
    ctx.globalAlpha = 0.97
    ctx.drawImage(art, rect.x, rect.y, rect.w, rect.h)
    ctx.restore()
    if (photoBase && model.shadow && model.light) {
      shadeArt(ctx, model.shadow, art, rect, s, 'multiply', model.artShade.shadow)
      shadeArt(ctx, model.light, art, rect, s, 'screen', model.artShade.light)
    }
  }
  if (shadow) {
    ctx.save()
    ctx.globalCompositeOperation = 'multiply'
    ctx.drawImage(shadow, 0, 0, WORLD_W, WORLD_H)
    ctx.restore()
  } else if (simulated) {
    fallbackShading(ctx)
  }
  ctx.globalCompositeOperation = 'overlay'
  if (!photoBase) {
    ctx.globalAlpha = 0.1
    ctx.fillStyle = pattern(ctx, noise(), 160)
    ctx.fillRect(0, 0, WORLD_W, WORLD_H)
  }
  if (model.detail) {
    ctx.globalAlpha = 0.55
    ctx.drawImage(model.detail, 0, 0, WORLD_W, WORLD_H)
  }
  const k = simulated ? knitAlpha(s) : 0
  if (k > 0) {
    ctx.globalAlpha = k
    ctx.fillStyle = pattern(ctx, knit(), 6)
    ctx.fillRect(0, 0, WORLD_W, WORLD_H)
  }
  ctx.globalCompositeOperation = 'source-over'
  ctx.globalAlpha = 1
  if (simulated) seams(ctx, shirt)
  ctx.restore()
  if (!photoBase) {
    ctx.lineWidth = 2
    ctx.strokeStyle = 'rgba(0,0,0,0.2)'
    ctx.stroke(outline)
  }
  ctx.restore()
}

/** The export's picture: the presentation backdrop, then the scene scaled to fit and centred. */
export function drawPresentation(ctx: Ctx, w: number, h: number, input: SceneInput): void {
  const g = ctx.createRadialGradient(w / 2, 0.42 * h, 0.1 * w, w / 2, 0.5 * h, 0.85 * w)
  const light = shirtLuminance(input.shirt) > 0.5
  g.addColorStop(0, light ? '#8a92a1' : '#c9cdd6')
  g.addColorStop(1, light ? '#5a6170' : '#8f96a4')
  ctx.fillStyle = g
  ctx.fillRect(0, 0, w, h)
  const k = Math.min(w / WORLD_W, h / WORLD_H)
  ctx.save()
  ctx.setTransform(k, 0, 0, k, (w - WORLD_W * k) / 2, (h - WORLD_H * k) / 2)
  drawScene(ctx, input, k)
  ctx.restore()
}
