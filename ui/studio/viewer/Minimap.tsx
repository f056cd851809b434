// The viewer's minimap: the whole picture with the visible window.
import { useEffect, useRef } from 'preact/hooks'
import { visibleRect, type DrawInfo, type Point, type Size, type ViewerState, type ViewFrame } from './view_math'

export const MINIMAP_SIDE = 128

export type MinimapProps = Readonly<{
  /** Content and version: the cached picture is redrawn only when this changes. */
  cacheKey: string
  state: ViewerState
  world: Size
  draw: (ctx: CanvasRenderingContext2D, info: DrawInfo) => void
  onCentre: (p: Point) => void
}>

// One picture per content key, shared by every viewer showing that content.
const pictures = new Map<string, OffscreenCanvas>()

function picture(p: MinimapProps, w: number, h: number, ratio: number): OffscreenCanvas {
  const key = `${p.cacheKey}|${w}×${h}|${ratio}`
  let pic = pictures.get(key)
  if (!pic) {
    if (pictures.size > 8) pictures.clear()
    pic = new OffscreenCanvas(Math.round(w * ratio), Math.round(h * ratio))
    const ctx = pic.getContext('2d')! as unknown as CanvasRenderingContext2D
    ctx.fillStyle = '#3a424c'
    ctx.fillRect(0, 0, pic.width, pic.height)
    const scale = (w / p.world.w) * ratio
    ctx.setTransform(scale, 0, 0, scale, 0, 0)
    const view = { zoom: 1, cx: p.world.w / 2, cy: p.world.h / 2 }
    p.draw(ctx, { view, scale: w / p.world.w, ratio, viewport: { w, h }, fit: w / p.world.w, interacting: false, visible: { x: 0, y: 0, w: p.world.w, h: p.world.h } })
    pictures.set(key, pic)
  }
  return pic
}

/** The whole content at 128 px, the visible window outlined; pressing or dragging centres there. */
export function Minimap(props: MinimapProps) {
  const ref = useRef<HTMLCanvasElement>(null)
  const k = MINIMAP_SIDE / Math.max(props.world.w, props.world.h)
  const w = Math.max(1, Math.round(props.world.w * k))
  const h = Math.max(1, Math.round(props.world.h * k))
  const ratio = Math.min(2, (window.devicePixelRatio || 1) * 2)
  useEffect(() => {
    const c = ref.current
    if (!c) return
    const cw = Math.round(w * ratio)
    const ch = Math.round(h * ratio)
    if (c.width !== cw || c.height !== ch) {
      c.width = cw // resizing reallocates the canvas: only when the size changes
      c.height = ch
    }
    const ctx = c.getContext('2d')!
    ctx.setTransform(1, 0, 0, 1, 0, 0)
    ctx.drawImage(picture(props, w, h, ratio), 0, 0)
    const frame: ViewFrame = { world: props.world, viewport: props.state.viewport, fit: props.state.fit, maxZoom: props.state.maxZoom, loose: true }
    const r = visibleRect(props.state.view, frame)
    const x0 = Math.max(0, r.x * k)
    const y0 = Math.max(0, r.y * k)
    const x1 = Math.min(w, (r.x + r.w) * k)
    const y1 = Math.min(h, (r.y + r.h) * k)
    const bw = Math.max(2, x1 - x0)
    const bh = Math.max(2, y1 - y0)
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0)
    ctx.fillStyle = 'rgba(10,18,26,0.55)'
    ctx.beginPath()
    ctx.rect(0, 0, w, h)
    ctx.rect(x0, y0, bw, bh)
    ctx.fill('evenodd')
    ctx.strokeStyle = '#fff'
    ctx.lineWidth = 1.5
    ctx.strokeRect(x0, y0, bw, bh)
  })
  const centre = (e: PointerEvent) => {
    const r = (e.currentTarget as HTMLElement).getBoundingClientRect()
    props.onCentre({ x: ((e.clientX - r.left) / r.width) * props.world.w, y: ((e.clientY - r.top) / r.height) * props.world.h })
  }
  return (
    <canvas
      ref={ref}
      class="minimap"
      style={{ width: `${w}px`, height: `${h}px` }}
      aria-label="Minimapa"
      onPointerDown={(e) => {
        e.stopPropagation()
        if (e.button !== 0) return
        ;(e.currentTarget as HTMLElement).setPointerCapture(e.pointerId)
        centre(e)
      }}
      onPointerMove={(e) => {
        if ((e.buttons & 1) === 1) centre(e)
      }}
      onDblClick={(e) => e.stopPropagation()}
    />
  )
}
