// The mockup view of the stage: the scene drawn to fit the viewer ("Camiseta inteira") or zoomed on
// the print ("Detalhe da estampa"), the print as a focusable handle moved by pointer and keys and
// resized from its corners, its toolbar, and the badge that says what the garment is.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks'
import { confirmedSpec } from '../../export/export_spec'
import { formatFixed } from '../../format'
import { state } from '../../store'
import type { StageViewProps } from '../../viewer/stage_views'
import { fabricIfReady, fabricStart } from './fabric_state'
import { artFor, manifest, mockupType, placement, realSize, refreshShown, shirtOf, shown, shownArt, shownPlacement } from './mockup_state'
import { artMessage, changePlacement } from './placement_actions'
import { artRect, DEFAULT_PLACEMENT, moveBy, resizeFromCorner, scaleAbout, toPrintMeasures, WORLD_H, WORLD_W, type Corner } from './placement'
import { drawScene } from './scene'
import './camiseta.css'

const HANDLE_LABEL = 'Estampa na camiseta. Arraste para mover. Setas movem, mais e menos mudam o tamanho, Esc conclui.'
const CORNERS: readonly Corner[] = ['nw', 'ne', 'sw', 'se']

export function MockupView(props: StageViewProps) {
  const s = state.value
  const hex = shirtOf(s)
  const host = useRef<HTMLDivElement>(null)
  const canvas = useRef<HTMLCanvasElement>(null)
  const [size, setSize] = useState({ w: 0, h: 0 })
  const [selected, setSelected] = useState(false)
  const [detail, setDetail] = useState(false)
  const type = mockupType.value
  void manifest.value

  useEffect(() => {
    if (props.active) refreshShown(hex)
  }, [props.active, hex, type])

  const spec = confirmedSpec(s)
  const artKey = s.image ? `${s.image.key}|${JSON.stringify(spec)}` : ''
  useEffect(() => {
    if (!s.image) return void (shownArt.value = null)
    let live = true
    artFor(s, spec).then(
      (a) => live && (shownArt.value = a),
      (e: unknown) => console.warn('mockup: arte não gerada', e),
    )
    return () => void (live = false)
  }, [artKey])

  useLayoutEffect(() => {
    const el = host.current
    if (!el) return
    const ro = new ResizeObserver(() => setSize({ w: el.clientWidth, h: el.clientHeight }))
    ro.observe(el)
    setSize({ w: el.clientWidth, h: el.clientHeight })
    return () => ro.disconnect()
  }, [])

  const art = shownArt.value
  const sh = shown.value
  const model = sh.model
  // The fabric is started only once the garment is settled on the simulated shirt.
  useEffect(() => {
    if (props.active && model.simulated && !sh.pending) fabricStart()
  }, [props.active, model, sh.pending])
  const fabric = model.simulated ? fabricIfReady() : null

  const aspect = art ? art.height / art.width : 1
  const calib = model.calib
  const p = shownPlacement(placement.value, calib, spec.cfg.widthCm, aspect, realSize.value)
  const rect = artRect(p, calib, aspect)
  const fit = size.w > 0 ? Math.min(size.w / WORLD_W, size.h / WORLD_H) * 0.94 : 0
  const k = detail ? fit * 3 : fit
  const cx = detail ? rect.x + rect.w / 2 : WORLD_W / 2
  const cy = detail ? rect.y + rect.h / 2 : WORLD_H / 2
  const ox = size.w / 2 - cx * k
  const oy = size.h / 2 - cy * k

  useEffect(() => {
    const c = canvas.current
    if (!c || k <= 0) return
    const dpr = window.devicePixelRatio || 1
    c.width = Math.round(size.w * dpr)
    c.height = Math.round(size.h * dpr)
    const ctx = c.getContext('2d')!
    ctx.setTransform(1, 0, 0, 1, 0, 0)
    ctx.clearRect(0, 0, c.width, c.height)
    ctx.setTransform(k * dpr, 0, 0, k * dpr, ox * dpr, oy * dpr)
    drawScene(ctx, { shirt: hex, art: art?.bitmap ?? null, rect: art ? rect : null, backdrop: true, model, fabric }, k * dpr)
  })

  const measures = toPrintMeasures(p, calib, aspect)
  const change = (next: typeof p, manualSize = false) => changePlacement(next, calib, aspect, { manualSize, onArt: true })
  const scaleBy = (f: number) => change(scaleAbout(p, f, calib, aspect), true)
  const recentre = () => {
    realSize.value = true
    placement.value = DEFAULT_PLACEMENT
  }

  // Dragging the print or a corner: world deltas from screen deltas ÷ view scale.
  // Moves are measured from where the drag began, so pointer events between renders are not lost.
  const drag = useRef<{ id: number; x: number; y: number; moved: boolean; corner: Corner | null; from: typeof p } | null>(null)
  // Two fingers on the print scale it by the ratio of their distances (from where the pinch began).
  const fingers = useRef(new Map<number, { x: number; y: number }>())
  const pinch = useRef<{ dist: number; from: typeof p } | null>(null)
  const spread = () => {
    const [a, b] = [...fingers.current.values()]
    return Math.hypot(a.x - b.x, a.y - b.y)
  }
  const onDown = (corner: Corner | null) => (e: PointerEvent) => {
    e.stopPropagation()
    try {
      ;(e.currentTarget as HTMLElement).setPointerCapture(e.pointerId)
    } catch {
      // a pointer already gone cannot be captured; its events still arrive here
    }
    if (!corner) fingers.current.set(e.pointerId, { x: e.clientX, y: e.clientY })
    if (fingers.current.size === 2) {
      drag.current = null
      pinch.current = { dist: Math.max(1, spread()), from: p }
      return
    }
    drag.current = { id: e.pointerId, x: e.clientX, y: e.clientY, moved: false, corner, from: p }
  }
  const onMove = (e: PointerEvent) => {
    if (fingers.current.has(e.pointerId)) fingers.current.set(e.pointerId, { x: e.clientX, y: e.clientY })
    const pp = pinch.current
    if (pp && fingers.current.size === 2) return change(scaleAbout(pp.from, spread() / pp.dist, calib, aspect), true)
    const d = drag.current
    if (!d || d.id !== e.pointerId) return
    if (!d.moved && Math.hypot(e.clientX - d.x, e.clientY - d.y) < 3) return
    d.moved = true
    if (d.corner) {
      const box = host.current!.getBoundingClientRect()
      change(resizeFromCorner(p, calib, aspect, d.corner, (e.clientX - box.left - ox) / k, (e.clientY - box.top - oy) / k), true)
    } else {
      change(moveBy(d.from, (e.clientX - d.x) / k, (e.clientY - d.y) / k))
    }
  }
  const onUp = (e: PointerEvent) => {
    fingers.current.delete(e.pointerId)
    if (pinch.current) {
      if (fingers.current.size < 2) pinch.current = null
      return
    }
    const d = drag.current
    if (!d || d.id !== e.pointerId) return
    drag.current = null
    if (!d.moved && !d.corner) setSelected((v) => !v)
  }
  const onKey = (e: KeyboardEvent) => {
    const step = e.shiftKey ? 20 : 4
    const moves: Record<string, [number, number]> = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] }
    if (moves[e.key]) change(moveBy(p, ...moves[e.key]))
    else if (e.key === '+' || e.key === '=') scaleBy(1.05)
    else if (e.key === '-') scaleBy(1 / 1.05)
    else if (e.key === 'Escape') setSelected(false)
    else if (e.key === 'Enter' || e.key === ' ') setSelected((v) => !v)
    else return
    e.preventDefault()
    e.stopPropagation()
  }

  const box = { left: ox + rect.x * k, top: oy + rect.y * k, width: rect.w * k, height: rect.h * k }
  return (
    <div class="mockup-stage" ref={host} onPointerDown={() => setSelected(false)}>
      <canvas class="mockup-canvas" ref={canvas} style={{ width: `${size.w}px`, height: `${size.h}px` }} />
      {art && k > 0 && (
        <div
          class={`mockup-art${selected ? ' selected' : ''}`}
          role="button"
          tabIndex={0}
          aria-label={HANDLE_LABEL}
          aria-pressed={selected}
          style={{ left: `${box.left}px`, top: `${box.top}px`, width: `${box.width}px`, height: `${box.height}px` }}
          onPointerDown={onDown(null)}
          onPointerMove={onMove}
          onPointerUp={onUp}
          onPointerCancel={onUp}
          onKeyDown={onKey}
        >
          {artMessage.value && <span class="mockup-art-message" role="status">{artMessage.value}</span>}
          {selected &&
            CORNERS.map((c) => (
              <span key={c} class={`mockup-corner ${c}`} data-corner={c} onPointerDown={onDown(c)} onPointerMove={onMove} onPointerUp={onUp} />
            ))}
        </div>
      )}
      {art && selected && (
        <div class="mockup-toolbar" role="toolbar" aria-label="Estampa" style={{ left: `${box.left + box.width / 2}px`, top: `${Math.max(4, box.top - 44)}px` }} onPointerDown={(e) => e.stopPropagation()}>
          <button type="button" onClick={() => scaleBy(1 / 1.1)}>Diminuir estampa</button>
          <span class="mockup-measure">{formatFixed(measures.widthCm, 1)} cm</span>
          <span class="mockup-measure">{formatFixed(measures.collarCm, 1)} cm da gola</span>
          <button type="button" onClick={() => scaleBy(1.1)}>Aumentar estampa</button>
          <button type="button" onClick={recentre}>Centralizar estampa</button>
          <button type="button" onClick={() => setSelected(false)}>Concluir</button>
        </div>
      )}
      <div class="mockup-views" role="group" aria-label="Vista do mockup" onPointerDown={(e) => e.stopPropagation()}>
        <button type="button" aria-pressed={!detail} onClick={() => setDetail(false)}>Camiseta inteira</button>
        <button type="button" aria-pressed={detail} onClick={() => setDetail(true)}>Detalhe da estampa</button>
      </div>
      <span class="mockup-badge" title={model.label}>{model.badge}</span>
    </div>
  )
}
