// The pan-and-zoom stage every picture of the studio is shown in. The world is in physical units
// (centimetres); the content is painted by the `draw` callback at most once per display frame, with
// the visible rectangle so that content outside can be skipped. The geometry lives in view_math.ts;
// this component turns events into views and keeps the canvas in step.
import type { ComponentChildren } from 'preact'
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks'
import { Minimap, type MinimapProps } from './Minimap'
import { CompareDivider, type CompareProps } from './CompareDivider'
import { Eyedropper, type EyedropperProps } from './Eyedropper'
import { ScaleBarOverlay } from './ScaleBarOverlay'
import { ZoomToolbar } from './ZoomToolbar'
import {
  canvasPixelRatio,
  clampView,
  doubleClickView,
  drawTransform,
  fittedView,
  INTERACTION_MS,
  keyView,
  makeFrame,
  overlayInsets,
  panBy,
  pinchView,
  resizedView,
  screenScale,
  screenToWorld,
  visibleRect,
  wheelFactor,
  zoomAbout,
  zoomTo,
  type DrawInfo,
  type Point,
  type PointerTool,
  type Size,
  type View,
  type ViewerApi,
  type ViewerState,
  type ViewFrame,
} from './view_math'

export type ZoomViewerProps = Readonly<{
  world: Size
  draw: (ctx: CanvasRenderingContext2D, info: DrawInfo) => void
  contentKey: string
  maxScale: number
  padding?: number
  initialView?: (fit: number, viewport: Size, ratio: number, world: Size) => View
  resetKey?: string
  onViewChange?: (s: ViewerState) => void
  tool?: PointerTool
  looseBounds?: boolean
  active: boolean
  description: string
  /** Toolbar step (× 1.5; the mockup uses 1.4). */
  toolbarStep?: number
  toolbarExtras?: (api: ViewerApi, state: ViewerState) => ComponentChildren
  scaleBar?: boolean
  minimap?: Omit<MinimapProps, 'state' | 'world' | 'draw' | 'onCentre'>
  compare?: CompareProps
  eyedropper?: Omit<EyedropperProps, 'toWorld' | 'viewport'>
  apiRef?: (api: ViewerApi | null) => void
  /** A tool's own overlay (handles, brush ring), placed in viewport pixels from the state. */
  overlay?: (state: ViewerState, api: ViewerApi) => ComponentChildren
  class?: string
}>

const isTextField = (t: EventTarget | null) =>
  t instanceof HTMLElement && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName))

export function ZoomViewer(props: ZoomViewerProps) {
  const host = useRef<HTMLDivElement>(null)
  const canvas = useRef<HTMLCanvasElement>(null)
  const live = useRef(props) // the latest props, read by event handlers and the frame callback
  live.current = props
  const frame = useRef<ViewFrame | null>(null)
  const view = useRef<View>({ zoom: 1, cx: 0, cy: 0 })
  const ratio = useRef(1)
  const interacting = useRef(false)
  const [overlay, setOverlay] = useState<ViewerState | null>(null)
  const [space, setSpace] = useState(false)
  const [dragging, setDragging] = useState(false)

  // The engine of the component: one object per mount, holding the timers and the pointer state.
  const engine = useRef<ReturnType<typeof makeEngine> | null>(null)
  function makeEngine() {
    let raf = 0
    let idle: ReturnType<typeof setTimeout> | undefined
    const pointers = new Map<number, Point>()
    let mode: 'none' | 'pan' | 'tool' | 'pinch' = 'none'
    let spaceHeld = false

    const stateOf = (): ViewerState => {
      const f = frame.current!
      return { view: view.current, scale: screenScale(view.current, f), viewport: f.viewport, fit: f.fit, maxZoom: f.maxZoom, ratio: ratio.current }
    }
    const paint = () => {
      raf = 0
      const c = canvas.current
      const f = frame.current
      if (!c || !f || !live.current.active) return
      const r = ratio.current
      const w = Math.max(1, Math.round(f.viewport.w * r))
      const h = Math.max(1, Math.round(f.viewport.h * r))
      if (c.width !== w || c.height !== h) {
        c.width = w
        c.height = h
      }
      const ctx = c.getContext('2d')!
      ctx.setTransform(1, 0, 0, 1, 0, 0)
      ctx.clearRect(0, 0, w, h)
      const t = drawTransform(view.current, f, r)
      ctx.setTransform(t.scale, 0, 0, t.scale, t.dx, t.dy)
      live.current.draw(ctx, {
        view: view.current,
        scale: screenScale(view.current, f),
        ratio: r,
        viewport: f.viewport,
        fit: f.fit,
        interacting: interacting.current,
        visible: visibleRect(view.current, f),
      })
      setOverlay(stateOf())
    }
    const schedule = () => {
      if (!raf) raf = requestAnimationFrame(paint)
    }
    const touch = () => {
      interacting.current = true
      clearTimeout(idle)
      idle = setTimeout(() => {
        interacting.current = false
        schedule() // the final, full-quality frame
      }, INTERACTION_MS)
    }
    const set = (next: View) => {
      const f = frame.current
      if (!f) return
      const v = clampView(next, f)
      if (v === view.current || (v.zoom === view.current.zoom && v.cx === view.current.cx && v.cy === view.current.cy)) return
      view.current = v
      touch()
      schedule()
      live.current.onViewChange?.(stateOf())
    }
    const initial = (f: ViewFrame): View => {
      const p = live.current
      return clampView(p.initialView ? p.initialView(f.fit, f.viewport, ratio.current, f.world) : fittedView(f), f)
    }
    const layout = (viewport: Size, reset: boolean) => {
      const p = live.current
      const next = makeFrame(p.world, viewport, p.maxScale, !!p.looseBounds, p.padding, overlayInsets(!!p.scaleBar))
      ratio.current = canvasPixelRatio(window.devicePixelRatio || 1, viewport)
      const before = frame.current
      frame.current = next
      view.current = reset || !before ? initial(next) : resizedView(view.current, before, next)
      schedule()
      p.onViewChange?.(stateOf())
    }
    const local = (e: { clientX: number; clientY: number }): Point => {
      const r = host.current!.getBoundingClientRect()
      return { x: e.clientX - r.left, y: e.clientY - r.top }
    }
    const toWorld = (p: Point) => screenToWorld(view.current, frame.current!, p)
    const api: ViewerApi = {
      getState: stateOf,
      redraw: schedule,
      fit: () => set(fittedView(frame.current!)),
      zoomBy: (factor) => set(zoomTo(view.current, frame.current!, view.current.zoom * factor)),
      zoomTo: (zoom, at) => set(zoomTo(view.current, frame.current!, zoom, at)),
      centreOn: (p) => set({ ...view.current, cx: p.x, cy: p.y }),
    }

    const onPointerDown = (e: PointerEvent) => {
      const p = live.current
      if (!p.active || !frame.current || p.eyedropper) return
      host.current!.focus({ preventScroll: true })
      pointers.set(e.pointerId, local(e))
      host.current!.setPointerCapture(e.pointerId)
      if (pointers.size === 2) {
        if (mode === 'tool') p.tool?.up(toWorld(local(e)), e) // the stroke ends when a second finger lands
        mode = 'pinch'
        return
      }
      if (pointers.size > 2) return
      const pan = e.button === 1 || spaceHeld || (!p.tool && view.current.zoom > 1.001)
      if (pan) {
        mode = 'pan'
        setDragging(true)
        e.preventDefault()
      } else if (p.tool && e.button === 0) {
        mode = 'tool'
        p.tool.down(toWorld(local(e)), e)
      }
    }
    const onPointerMove = (e: PointerEvent) => {
      const p = live.current
      if (!p.active || !frame.current) return
      const at = local(e)
      const prev = pointers.get(e.pointerId)
      if (!prev) {
        p.tool?.hover?.(toWorld(at))
        return
      }
      if (mode === 'pinch' && pointers.size === 2) {
        const [a, b] = [...pointers.entries()]
        const from = [a[1], b[1]] as const
        pointers.set(e.pointerId, at)
        const [a2, b2] = [...pointers.values()]
        set(pinchView(view.current, frame.current, from, [a2, b2]))
        return
      }
      pointers.set(e.pointerId, at)
      if (mode === 'pan') set(panBy(view.current, frame.current, at.x - prev.x, at.y - prev.y))
      else if (mode === 'tool' && p.tool) {
        const events = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : []
        for (const ce of events.length ? events : [e]) p.tool.move(toWorld(local(ce)), e)
      }
    }
    const onPointerUp = (e: PointerEvent) => {
      if (!pointers.has(e.pointerId)) return
      pointers.delete(e.pointerId)
      if (mode === 'tool') live.current.tool?.up(toWorld(local(e)), e)
      if (mode === 'tool' || pointers.size === 0) {
        mode = 'none' // after a pinch the remaining finger does nothing until lifted
        setDragging(false)
      }
    }
    const onWheel = (e: WheelEvent) => {
      if (!live.current.active || !frame.current || live.current.eyedropper) return
      e.preventDefault()
      const f = wheelFactor(e.deltaY, e.deltaMode, e.ctrlKey)
      set(zoomAbout(view.current, frame.current, view.current.zoom * f, local(e)))
    }
    const onDoubleClick = (e: MouseEvent) => {
      if (!live.current.active || !frame.current || live.current.tool || live.current.eyedropper) return
      set(doubleClickView(view.current, frame.current, local(e)))
    }
    const onKeyDown = (e: KeyboardEvent) => {
      if (!live.current.active || !frame.current || isTextField(e.target) || e.ctrlKey || e.metaKey || e.altKey) return
      const v = keyView(view.current, frame.current, e.key)
      if (!v) return
      e.preventDefault()
      set(v)
    }
    const onSpace = (e: KeyboardEvent) => {
      if (e.code !== 'Space' || isTextField(e.target)) return
      const down = e.type === 'keydown'
      if (down === spaceHeld) return
      spaceHeld = down
      setSpace(down)
    }
    const dispose = () => {
      cancelAnimationFrame(raf)
      clearTimeout(idle)
    }
    return { api, layout, schedule, stateOf, toWorld, onPointerDown, onPointerMove, onPointerUp, onWheel, onDoubleClick, onKeyDown, onSpace, dispose }
  }
  engine.current ??= makeEngine()
  const eng = engine.current

  useLayoutEffect(() => {
    const el = host.current!
    const measure = () => {
      const r = el.getBoundingClientRect()
      const vp = { w: Math.max(1, r.width), h: Math.max(1, r.height) }
      const f = frame.current
      if (!f || f.viewport.w !== vp.w || f.viewport.h !== vp.h) eng.layout(vp, !f)
    }
    measure() // the first view exists before the parent's effects ask for it
    const ro = new ResizeObserver(measure)
    ro.observe(el)
    el.addEventListener('wheel', eng.onWheel, { passive: false })
    window.addEventListener('keydown', eng.onSpace)
    window.addEventListener('keyup', eng.onSpace)
    props.apiRef?.(eng.api)
    return () => {
      ro.disconnect()
      el.removeEventListener('wheel', eng.onWheel)
      window.removeEventListener('keydown', eng.onSpace)
      window.removeEventListener('keyup', eng.onSpace)
      props.apiRef?.(null)
      eng.dispose()
    }
  }, [])

  // A new world or reset key: back to the initial view. New content or activation: redraw.
  const worldKey = `${props.world.w}×${props.world.h}|${props.resetKey ?? ''}|${props.maxScale}|${props.looseBounds ? 1 : 0}`
  const firstWorld = useRef(worldKey)
  useEffect(() => {
    if (firstWorld.current === worldKey || !frame.current) return
    firstWorld.current = worldKey
    eng.layout(frame.current.viewport, true)
  }, [worldKey])
  useEffect(() => eng.schedule(), [props.contentKey, props.active, props.draw])

  const st = overlay
  const zoomedIn = !!st && st.view.zoom > 1.001
  const cursor = props.eyedropper
    ? 'crosshair'
    : space
      ? dragging
        ? 'grabbing'
        : 'grab'
      : props.tool
        ? props.tool.cursor
        : zoomedIn
          ? dragging
            ? 'grabbing'
            : 'move'
          : 'zoom-in'
  return (
    <div
      ref={host}
      class={`zoom-viewer${props.class ? ' ' + props.class : ''}`}
      tabIndex={props.active ? 0 : -1}
      role="img"
      aria-label={`${props.description}. Role para ampliar, arraste para mover. Atalhos: + e − para o zoom, 0 para ajustar, setas para mover.`}
      style={{ cursor }}
      onPointerDown={eng.onPointerDown}
      onPointerMove={eng.onPointerMove}
      onPointerUp={eng.onPointerUp}
      onPointerCancel={eng.onPointerUp}
      onPointerLeave={() => props.tool?.hover?.(null)}
      onDblClick={eng.onDoubleClick}
      onKeyDown={eng.onKeyDown}
    >
      <canvas ref={canvas} class="zoom-canvas" />
      {st && props.active && (
        <>
          {props.overlay?.(st, eng.api)}
          {props.compare && <CompareDivider {...props.compare} state={st} world={props.world} />}
          {props.scaleBar && <ScaleBarOverlay state={st} />}
          {props.minimap && st.view.zoom >= 1.05 && (
            <Minimap {...props.minimap} state={st} world={props.world} draw={props.draw} onCentre={(p) => eng.api.centreOn(p)} />
          )}
          <ZoomToolbar api={eng.api} state={st} step={props.toolbarStep ?? 1.5} extras={props.toolbarExtras?.(eng.api, st)} />
          {props.eyedropper && <Eyedropper {...props.eyedropper} toWorld={eng.toWorld} viewport={st.viewport} />}
        </>
      )}
    </div>
  )
}
