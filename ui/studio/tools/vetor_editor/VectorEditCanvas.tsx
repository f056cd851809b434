// The vector editor's stage (VectorEditCanvas): draws the document in the chosen view (Original,
// Vetor, Comparar, Conferir), takes the pointer (select, nodes and hand tools, wheel and pinch zoom,
// node and handle drags, double click to add a node) and the keyboard, and carries the selection
// bar, the zoom controls and the editor's toast.
import { useEffect, useRef, useState } from 'preact/hooks'
import type { StageViewProps } from '../../viewer/stage_views'
import { state, openImage } from '../../store'
import { chooseFile } from '../../components/FilePicker'
import { levelBitmaps, levelFor, type LevelBitmap } from '../../viewer/image_bitmaps'
import { documentObjects, type VectorObject } from '../../../vector/document'
import {
  moveHandleIn,
  moveNodeIn,
  nearestPointIn,
  nodeKindIn,
  samplePointsIn,
  splitSegmentIn,
  type NodeKind,
  type NodeRef,
  type Point,
} from '../../../vector/document_engine'
import { handlesOf, NODE_LIMIT, stageNodes } from '../../../vector/editor_nodes'
import {
  clearSelection,
  commitPath,
  deleteNode,
  nodeObject,
  objectById,
  redo,
  remove,
  select,
  selectAll,
  selectedIds,
  selectNode,
  shownOf,
  toggleNodes,
  undo,
  withMessage,
} from '../../../vector/editor_state'
import { apply, invert, multiply, parseTransform, type Matrix } from '../../../vector/editor_transform'
import { fitView, resized, wheelFactor, zoomAt, zoomTo, type Viewport } from '../../../vector/editor_view'
import { act, actOnEngine, editor, editorEngine, editorView, followOpenedSvg, parsedPath, stageTool, type EditorView } from './editor_store'
import { drawObject, DocumentBitmap, pathOf, pickObject, setView } from './stage_paint'
import { SelectionBar } from './SelectionBar'
import { runCheck, type CheckView } from './check_run'
import './vector_editor.css'

export const NO_VECTOR_TEXT = 'Vetorize uma imagem ou abra um SVG para editar objetos.'
const SELECTION_OUTLINES = 400
const CHECK_OUTLINES = 4000
const CHECK_POINTS = 6000
const HIT = 9

export const VIEWS: readonly { id: EditorView; label: string; title: string }[] = [
  { id: 'original', label: 'Original', title: 'A imagem que será vetorizada' },
  { id: 'vector', label: 'Vetor', title: 'O vetor: selecione formas, veja os nós e troque cores aqui mesmo' },
  { id: 'compare', label: 'Comparar', title: 'Original à esquerda, vetor à direita (arraste o divisor)' },
  {
    id: 'check',
    label: 'Conferir',
    title: 'O contorno e os nós do vetor por cima da imagem original; em vermelho onde o vetor sobra, em azul onde falta',
  },
]

export function NoVector(props: { text?: string }) {
  return (
    <div class="vector-empty">
      <p>{props.text ?? NO_VECTOR_TEXT}</p>
      <button class="primary" onClick={() => chooseFile((f) => void openImage(f))}>
        Abrir SVG
      </button>
    </div>
  )
}

export function VectorEditCanvas(props: StageViewProps) {
  const image = state.value.image
  useEffect(() => followOpenedSvg(image), [image])
  const s = editor.value
  if (!s) return <NoVector />
  return <EditorStage active={props.active} />
}

type Drag =
  | { kind: 'pan'; x: number; y: number; v: Viewport; moved: boolean; clickClears: boolean }
  | { kind: 'object'; x: number; y: number; id: string; additive: boolean; moved: boolean }
  | { kind: 'node' | 'handle'; x: number; y: number; id: string; d: string; ref: NodeRef; side: 'in' | 'out'; nodeKind: NodeKind; moved: boolean; to?: Point }
  | { kind: 'divider'; x: number; y: number; moved: boolean }
  | { kind: 'pinch'; x: number; y: number; distance: number; v: Viewport; moved: boolean }

function EditorStage(props: { active: boolean }) {
  const host = useRef<HTMLDivElement>(null)
  const canvasRef = useRef<HTMLCanvasElement>(null)
  const [view, setViewport] = useState<Viewport | null>(null)
  const [size, setSize] = useState({ w: 0, h: 0 })
  const [divider, setDivider] = useState(0.5)
  const [spaceHeld, setSpaceHeld] = useState(false)
  const [original, setOriginal] = useState<LevelBitmap[] | null>(null)
  const [check, setCheck] = useState<CheckView | 'running' | null>(null)
  const bitmap = useRef(new DocumentBitmap())
  const drag = useRef<Drag | null>(null)
  // The path being dragged: its data and its box (the box before the drag widened to hold the
  // pointer, so a frame of the drag reads no path).
  const live = useRef<{ id: string; d: string; box: Box | null } | null>(null)
  const pointers = useRef(new Map<number, { x: number; y: number }>())
  const lastDown = useRef<{ x: number; y: number; t: number } | null>(null)
  const movingUntil = useRef(0)
  const frame = useRef(0)
  const s = editor.value!
  const doc = shownOf(s)
  const vb = doc.viewBox
  const image = state.value.image
  const tool = stageTool.value
  const mode = editorView.value

  useEffect(() => {
    let on = true
    if (image) void levelBitmaps(image).then((l) => on && setOriginal(l))
    return () => void (on = false)
  }, [image])

  // The check is kept until the source image or the present document changes.
  const present = s.history.present
  useEffect(() => setCheck(null), [image, present])
  useEffect(() => {
    if (mode !== 'check' || check !== null || !image) return
    setCheck('running')
    void runCheck(image, present).then((r) => setCheck((c) => (c === 'running' ? r : c)))
  }, [mode, check, image, present])

  // Stage size; a new view box or the first size fits the view, a resize keeps the drawing centred.
  // The first size is also measured frame by frame until the stage has one: the desktop window's
  // engine may never report an element's initial size to the observer, which left the stage blank
  // until the window was resized.
  useEffect(() => {
    const el = host.current!
    const measure = () => {
      const r = el.getBoundingClientRect()
      setSize((old) => {
        if (old.w === r.width && old.h === r.height) return old
        if (old.w && old.h) setViewport((v) => (v ? resized(v, r.width - old.w, r.height - old.h) : v))
        return { w: r.width, h: r.height }
      })
      return r.width > 0 && r.height > 0
    }
    const ro = new ResizeObserver(measure)
    ro.observe(el)
    let first = 0
    const untilSized = () => {
      first = measure() ? 0 : requestAnimationFrame(untilSized)
    }
    first = requestAnimationFrame(untilSized)
    return () => {
      cancelAnimationFrame(first)
      ro.disconnect()
    }
  }, [])
  const vbKey = vb.join(' ')
  useEffect(() => {
    if (size.w && size.h) setViewport(fitView(vb, size.w, size.h))
  }, [vbKey, size.w > 0 && size.h > 0])

  const nodeObj = nodeObject(s)
  const nodesShown = !!nodeObj && (s.showNodes || tool === 'nodes')
  const nodePath = nodesShown ? parsedPath(live.current?.id === nodeObj!.id ? live.current.d : nodeObj!.d) : null

  const objectMatrix = (o: VectorObject): Matrix | null => parseTransform(o.transform)
  const toObject = (o: VectorObject, x: number, y: number, v: Viewport): Point | null => {
    const inv = invert(multiply([v.s, 0, 0, v.s, v.tx, v.ty], objectMatrix(o) ?? [1, 0, 0, 1, 0, 0]))
    return inv ? apply(inv, x, y) : null
  }
  const stageMatrix = (o: VectorObject, v: Viewport): Matrix => multiply([v.s, 0, 0, v.s, v.tx, v.ty], objectMatrix(o) ?? [1, 0, 0, 1, 0, 0])
  const toStage = (o: VectorObject, p: Point, v: Viewport): Point => apply(stageMatrix(o, v), p[0], p[1])

  // Painting, once per frame.
  const paint = () => {
    frame.current = 0
    followDrag()
    const canvas = canvasRef.current
    if (!canvas || !view || !size.w) return
    const dpr = window.devicePixelRatio || 1
    const W = Math.round(size.w * dpr), H = Math.round(size.h * dpr)
    if (canvas.width !== W || canvas.height !== H) [canvas.width, canvas.height] = [W, H]
    const ctx = canvas.getContext('2d')!
    ctx.setTransform(1, 0, 0, 1, 0, 0)
    ctx.clearRect(0, 0, W, H)
    const ab = { x: vb[0] * view.s + view.tx, y: vb[1] * view.s + view.ty, w: vb[2] * view.s, h: vb[3] * view.s }
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
    drawChecker(ctx, ab)
    const drawOriginal = () => {
      if (!original) return
      const level = levelFor(original, ab.w * dpr)
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
      ctx.imageSmoothingEnabled = ab.w / original[0].width <= 3
      ctx.drawImage(level.bitmap, ab.x, ab.y, ab.w, ab.h)
      ctx.imageSmoothingEnabled = true
    }
    const drawVector = () => {
      const moving = performance.now() < movingUntil.current
      const l = live.current
      const more = bitmap.current.draw(ctx, doc, l?.id ?? null, view, size.w, size.h, dpr, moving || !!l)
      canvas.dataset.bitmap = more ? 'partial' : 'complete'
      if (l) {
        const o = objectById(doc, l.id)
        if (o) drawObject(ctx, o, view, dpr, new Path2D(l.d))
      }
      if (more && !l) {
        if (moving) setTimeout(invalidate, movingUntil.current - performance.now() + 5)
        else invalidate()
      }
    }
    if (mode === 'original') drawOriginal()
    else if (mode === 'vector') drawVector()
    else if (mode === 'compare') {
      const cut = ab.x + ab.w * divider
      ctx.save()
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
      ctx.beginPath()
      ctx.rect(0, 0, cut, size.h)
      ctx.clip()
      drawOriginal()
      ctx.restore()
      ctx.save()
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
      ctx.beginPath()
      ctx.rect(cut, 0, size.w - cut, size.h)
      ctx.clip()
      drawVector()
      ctx.restore()
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
      ctx.fillStyle = '#f2b632'
      ctx.fillRect(cut - 1, ab.y, 2, ab.h)
      ctx.font = '12px sans-serif'
      ctx.fillStyle = 'rgba(0,0,0,0.65)'
      ctx.fillRect(cut - 66, ab.y + 8, 58, 20)
      ctx.fillRect(cut + 8, ab.y + 8, 42, 20)
      ctx.fillStyle = '#fff'
      ctx.fillText('Original', cut - 60, ab.y + 22)
      ctx.fillText('Vetor', cut + 14, ab.y + 22)
    } else {
      drawOriginal()
      if (check && check !== 'running' && check.overlay) {
        ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
        ctx.imageSmoothingEnabled = false
        ctx.drawImage(check.overlay, ab.x, ab.y, ab.w, ab.h)
        ctx.imageSmoothingEnabled = true
      }
      drawCheckOutlines(ctx, view, dpr)
    }
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
    ctx.strokeStyle = '#111'
    ctx.lineWidth = 1
    ctx.strokeRect(Math.round(ab.x) - 0.5, Math.round(ab.y) - 0.5, Math.round(ab.w) + 1, Math.round(ab.h) + 1)
    if (mode === 'vector' || mode === 'compare') drawSelection(ctx, view, dpr)
    if (nodesShown && mode !== 'original') drawNodes(ctx, view, dpr)
  }

  const drawSelection = (ctx: CanvasRenderingContext2D, v: Viewport, dpr: number) => {
    for (const id of selectedIds(s).slice(0, SELECTION_OUTLINES)) {
      const o = objectById(doc, id)
      const m = o && objectMatrix(o)
      if (!o || !m || !invert(m)) continue
      const path = live.current?.id === id ? new Path2D(live.current.d) : pathOf(o)
      setView(ctx, v, dpr, m)
      ctx.lineWidth = 1.5 / v.s / Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]))
      ctx.strokeStyle = '#2f8cff'
      ctx.setLineDash([])
      ctx.stroke(path)
      const box = live.current?.id === id ? live.current.box : pathBox(o.d)
      if (!box) continue
      const square: Point[] = [[box[0], box[1]], [box[2], box[1]], [box[2], box[3]], [box[0], box[3]]]
      const corners = square.map((p) => toStage(o, p, v))
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
      ctx.setLineDash([4, 3])
      ctx.strokeStyle = '#2f8cff'
      ctx.lineWidth = 1
      ctx.beginPath()
      corners.forEach((c, i) => (i ? ctx.lineTo(c[0], c[1]) : ctx.moveTo(c[0], c[1])))
      ctx.closePath()
      ctx.stroke()
      ctx.setLineDash([])
      ctx.fillStyle = '#fff'
      for (const c of corners) {
        ctx.fillRect(c[0] - 3, c[1] - 3, 6, 6)
        ctx.strokeRect(c[0] - 3, c[1] - 3, 6, 6)
      }
    }
  }

  const drawNodes = (ctx: CanvasRenderingContext2D, v: Viewport, dpr: number) => {
    const o = nodeObj!
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
    ctx.lineWidth = 1
    ctx.strokeStyle = '#2f8cff'
    if (typeof nodePath === 'string') {
      const { points } = samplePointsIn(editorEngine(), o.d, NODE_LIMIT)
      ctx.fillStyle = '#9aa6b8'
      for (const p of points) {
        const q = toStage(o, p, v)
        ctx.fillRect(q[0] - 2, q[1] - 2, 4, 4)
      }
      return
    }
    // Every mark in one path per colour: thousands of nodes are two fills and two strokes, and the
    // marks outside the stage are left out.
    const { nodes } = stageNodes(nodePath!)
    const marks = { plain: new Path2D(), chosen: new Path2D() }
    const m = stageMatrix(o, v)
    for (const n of nodes) {
      const q = apply(m, n.at[0], n.at[1])
      if (q[0] < -6 || q[1] < -6 || q[0] > size.w + 6 || q[1] > size.h + 6) continue
      const mark = s.node && s.node.subpath === n.ref.subpath && s.node.node === n.ref.node ? marks.chosen : marks.plain
      if (n.kind === 'corner') mark.rect(q[0] - 4, q[1] - 4, 8, 8)
      else {
        mark.moveTo(q[0] + 4.5, q[1])
        mark.arc(q[0], q[1], 4.5, 0, Math.PI * 2)
      }
    }
    for (const [mark, fill] of [[marks.plain, '#fff'], [marks.chosen, '#2f8cff']] as const) {
      ctx.fillStyle = fill
      ctx.fill(mark)
      ctx.stroke(mark)
    }
    if (!s.node) return
    const at = nodes.find((n) => n.ref.subpath === s.node!.subpath && n.ref.node === s.node!.node)
    if (!at) return
    const q = toStage(o, at.at, v)
    for (const h of Object.values(handlesOf(nodePath!, s.node))) {
      if (!h) continue
      const p = toStage(o, h, v)
      ctx.beginPath()
      ctx.moveTo(q[0], q[1])
      ctx.lineTo(p[0], p[1])
      ctx.stroke()
      ctx.beginPath()
      ctx.arc(p[0], p[1], 4, 0, Math.PI * 2)
      ctx.fillStyle = '#f2b632'
      ctx.fill()
      ctx.stroke()
    }
  }

  const drawCheckOutlines = (ctx: CanvasRenderingContext2D, v: Viewport, dpr: number) => {
    let outlines = 0, points = 0
    ctx.strokeStyle = '#00d0a0'
    ctx.fillStyle = '#00d0a0'
    for (const o of documentObjects(doc)) {
      if (o.hidden || outlines >= CHECK_OUTLINES) continue
      const m = objectMatrix(o)
      if (!m || !invert(m)) continue
      outlines++
      setView(ctx, v, dpr, m)
      ctx.lineWidth = 1 / v.s / Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]))
      ctx.stroke(pathOf(o))
      if (points >= CHECK_POINTS) continue
      const sample = samplePointsIn(editorEngine(), o.d, CHECK_POINTS - points)
      points += sample.points.length
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0)
      for (const p of sample.points) {
        const q = toStage(o, p, v)
        ctx.fillRect(q[0] - 1.5, q[1] - 1.5, 3, 3)
      }
    }
  }

  const invalidate = () => {
    if (!frame.current) frame.current = requestAnimationFrame(() => paintRef.current())
  }
  const paintRef = useRef(paint)
  paintRef.current = paint
  useEffect(invalidate)

  const setView2 = (next: Viewport) => {
    movingUntil.current = performance.now() + 150
    setViewport(next)
  }

  // Pointer handling.
  const local = (e: PointerEvent | WheelEvent | MouseEvent) => {
    const r = canvasRef.current!.getBoundingClientRect()
    return { x: e.clientX - r.left, y: e.clientY - r.top }
  }

  const nodeHit = (x: number, y: number): { ref: NodeRef; side?: 'in' | 'out' } | null => {
    if (!nodeObj || typeof nodePath !== 'object' || !nodePath || !view) return null
    if (s.node) {
      const h = handlesOf(nodePath, s.node)
      for (const side of ['in', 'out'] as const) {
        const p = h[side]
        if (p && dist(toStage(nodeObj, p, view), [x, y]) <= HIT) return { ref: s.node, side }
      }
    }
    let best: { ref: NodeRef; d: number } | null = null
    const m = stageMatrix(nodeObj, view)
    for (const n of stageNodes(nodePath).nodes) {
      const d = dist(apply(m, n.at[0], n.at[1]), [x, y])
      if (d <= HIT && (!best || d < best.d)) best = { ref: n.ref, d }
    }
    return best && { ref: best.ref }
  }

  const onPointerDown = (e: PointerEvent) => {
    if (!view) return
    try {
      canvasRef.current!.setPointerCapture(e.pointerId)
    } catch {
      // a pointer the browser no longer tracks: the drag still works while it stays on the stage
    }
    const { x, y } = local(e)
    pointers.current.set(e.pointerId, { x, y })
    if (pointers.current.size === 2) {
      const [a, b] = [...pointers.current.values()]
      drag.current = { kind: 'pinch', x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, distance: Math.max(1, dist([a.x, a.y], [b.x, b.y])), v: view, moved: true }
      return
    }
    const previous = lastDown.current
    const double = previous && e.timeStamp - previous.t <= 380 && dist([previous.x, previous.y], [x, y]) <= 6
    lastDown.current = { x, y, t: e.timeStamp }
    if (tool === 'hand' || spaceHeld || e.button === 1) {
      drag.current = { kind: 'pan', x, y, v: view, moved: false, clickClears: false }
      return
    }
    if (mode === 'compare') {
      const cut = vb[0] * view.s + view.tx + vb[2] * view.s * divider
      if (Math.abs(x - cut) <= 6) {
        drag.current = { kind: 'divider', x, y, moved: false }
        return
      }
    }
    if (mode === 'original') {
      drag.current = { kind: 'pan', x, y, v: view, moved: false, clickClears: false }
      return
    }
    if (tool === 'nodes' && nodeObj && nodePath && typeof nodePath === 'object') {
      const total = stageNodes(nodePath, 0).total
      const hit = nodeHit(x, y)
      if (hit && total > NODE_LIMIT) {
        act((st) => withMessage(st, `Caminho com ${total} nós: grande demais para editar aqui (até 3000).`))
        return
      }
      if (hit) {
        const ref = hit.ref
        const detected = nodeKindIn(editorEngine(), nodeObj.d, ref).kind
        if (!hit.side) act((st) => selectNode(st, ref))
        drag.current = {
          kind: hit.side ? 'handle' : 'node', x, y, id: nodeObj.id, d: nodeObj.d, ref, side: hit.side ?? 'in',
          nodeKind: editor.value!.nodeKind ?? detected, moved: false,
        }
        return
      }
      if (double && total <= NODE_LIMIT) {
        const p = toObject(nodeObj, x, y, view)
        if (p) {
          const near = nearestPointIn(editorEngine(), nodeObj.d, p)
          const m = objectMatrix(nodeObj)!
          const scale = view.s * Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]))
          if (near.distance * scale <= HIT) {
            const d = splitSegmentIn(editorEngine(), nodeObj.d, near.subpath, near.segment, near.t)
            act((st) => selectNode(commitPath(st, nodeObj.id, d, 'Nó adicionado — a forma não mudou'), { subpath: near.subpath, node: near.segment + 1 }))
            return
          }
        }
      }
    }
    const ctx = canvasRef.current!.getContext('2d')!
    const picked = pickObject(ctx, doc, view, window.devicePixelRatio || 1, x, y)
    if (picked) {
      drag.current = { kind: 'object', x, y, id: picked.id, additive: e.shiftKey || e.ctrlKey || e.metaKey, moved: false }
      return
    }
    drag.current = { kind: 'pan', x, y, v: view, moved: false, clickClears: true }
  }

  const onPointerMove = (e: PointerEvent) => {
    const dr = drag.current
    if (!dr || !view) return
    const { x, y } = local(e)
    pointers.current.set(e.pointerId, { x, y })
    const far = dist([dr.x, dr.y], [x, y])
    if (dr.kind === 'pinch') {
      const [a, b] = [...pointers.current.values()]
      if (!a || !b) return
      setView2(zoomAt(dr.v, dist([a.x, a.y], [b.x, b.y]) / dr.distance, dr.x, dr.y))
      return
    }
    if (dr.kind === 'pan') {
      if (!dr.moved && far < 3) return
      dr.moved = true
      setView2({ ...dr.v, tx: dr.v.tx + x - dr.x, ty: dr.v.ty + y - dr.y })
      return
    }
    if (dr.kind === 'divider') {
      dr.moved = true
      setDivider(Math.min(1, Math.max(0, (x - (vb[0] * view.s + view.tx)) / (vb[2] * view.s))))
      return
    }
    if (dr.kind === 'object') {
      dr.moved = dr.moved || far >= 3
      return
    }
    if (!dr.moved && far < 2) return
    dr.moved = true
    const o = nodeObj
    const p = o && toObject(o, x, y, view)
    if (!p) return
    dr.to = p
    invalidate()
  }

  /** The dragged path follows the pointer's last point: once a frame, however many moves came. */
  const followDrag = () => {
    const dr = drag.current
    if (!dr || (dr.kind !== 'node' && dr.kind !== 'handle') || !dr.to) return
    const p = dr.to
    dr.to = undefined
    const m = editorEngine()
    const before = pathBox(dr.d)
    live.current = {
      id: dr.id,
      box: before && [Math.min(before[0], p[0]), Math.min(before[1], p[1]), Math.max(before[2], p[0]), Math.max(before[3], p[1])],
      d: dr.kind === 'node' ? moveNodeIn(m, dr.d, dr.ref, p) : moveHandleIn(m, dr.d, dr.ref, dr.side, p, dr.nodeKind),
    }
  }

  const onPointerUp = (e: PointerEvent) => {
    pointers.current.delete(e.pointerId)
    followDrag()
    const dr = drag.current
    drag.current = null
    if (!dr) return
    if (dr.kind === 'object' && !dr.moved) {
      const keepNode = tool === 'nodes' && nodeObj?.id === dr.id
      if (!keepNode) act((st) => select(st, dr.id, dr.additive))
    } else if (dr.kind === 'pan' && !dr.moved && dr.clickClears) {
      act((st) => (tool === 'nodes' && st.node ? selectNode(st, null) : clearSelection(st)))
    } else if ((dr.kind === 'node' || dr.kind === 'handle') && live.current) {
      const d = live.current.d
      live.current = null
      act((st) => commitPath(st, dr.id, d))
    }
    invalidate()
  }

  const onWheel = (e: WheelEvent) => {
    if (!view) return
    e.preventDefault()
    const { x, y } = local(e)
    if (e.shiftKey || Math.abs(e.deltaX) > Math.abs(e.deltaY)) {
      const step = e.deltaMode === 1 ? 16 : 1
      const dx = (e.shiftKey && !e.deltaX ? e.deltaY : e.deltaX) * step
      setView2({ ...view, tx: view.tx - dx })
      return
    }
    setView2(zoomAt(view, wheelFactor(e.deltaY, e.deltaMode, e.ctrlKey), x, y))
  }
  useEffect(() => {
    const el = canvasRef.current!
    const handler = (e: WheelEvent) => onWheelRef.current(e)
    el.addEventListener('wheel', handler, { passive: false })
    return () => el.removeEventListener('wheel', handler)
  }, [])
  const onWheelRef = useRef(onWheel)
  onWheelRef.current = onWheel

  // Keyboard.
  useEffect(() => {
    if (!props.active) return
    const typing = (e: KeyboardEvent) => {
      const t = e.target as HTMLElement | null
      return !!t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT' || t.isContentEditable)
    }
    const blocked = () => !!document.querySelector('.dialog-backdrop, [data-tour-open]')
    const down = (e: KeyboardEvent) => {
      if (typing(e) || blocked()) return
      const st = editor.value
      if (!st) return
      const mod = e.ctrlKey || e.metaKey
      const key = e.key.toLowerCase()
      let handled = true
      if (mod && key === 'z') act(e.shiftKey ? redo : undo)
      else if (mod && key === 'y') act(redo)
      else if (mod && key === 'a') act(selectAll)
      else if (mod || e.altKey) handled = false
      else if (key === 'v') stageTool.value = 'select'
      else if (key === 'h') stageTool.value = 'hand'
      else if (key === 'a') stageTool.value = 'nodes'
      else if (key === 'n') act(toggleNodes)
      else if (e.key === 'Escape') act((x) => (x.node ? selectNode(x, null) : clearSelection(x)))
      else if (e.key === 'Delete' || e.key === 'Backspace') {
        if (stageTool.value === 'nodes') {
          if (st.node) actOnEngine(deleteNode)
          else act((x) => withMessage(x, 'Selecione um nó para excluir (ou use Selecionar para excluir o objeto)'))
        } else act(remove)
      } else if (e.key === ' ') {
        setSpaceHeld(true)
      } else handled = false
      if (handled) e.preventDefault()
    }
    const up = (e: KeyboardEvent) => {
      if (e.key === ' ') setSpaceHeld(false)
    }
    window.addEventListener('keydown', down)
    window.addEventListener('keyup', up)
    return () => {
      window.removeEventListener('keydown', down)
      window.removeEventListener('keyup', up)
    }
  }, [props.active])

  const zoom = {
    out: () => view && setView2(zoomTo(view, view.s / 1.25, size.w, size.h)),
    in: () => view && setView2(zoomTo(view, view.s * 1.25, size.w, size.h)),
    to: (z: number) => view && setView2(zoomTo(view, z, size.w, size.h)),
    fit: () => setView2(fitView(vb, size.w, size.h)),
  }
  const showBar = (mode === 'vector' || mode === 'compare') && selectedIds(s).length > 0
  const cursor = tool === 'hand' || spaceHeld ? 'grab' : tool === 'nodes' ? 'crosshair' : 'default'
  return (
    <div class="vector-stage" ref={host}>
      <canvas
        ref={canvasRef}
        class="vector-canvas"
        style={{ cursor }}
        data-testid="vector-canvas"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        onAuxClick={(e) => e.preventDefault()}
      />
      <div class="vector-views" role="group" aria-label="Original ou vetor">
        {VIEWS.map((v) => (
          <button key={v.id} title={v.title} aria-pressed={mode === v.id} onClick={() => (editorView.value = v.id)}>
            {v.label}
          </button>
        ))}
      </div>
      {showBar && <SelectionBar />}
      <div class="zoom-toolbar vector-zoom" onPointerDown={(e) => e.stopPropagation()}>
        <button title="Afastar" aria-label="Afastar" onClick={zoom.out}>−</button>
        <select class="zoom-value" title="Escolher o zoom" aria-label="Escolher o zoom" value="" onChange={(e) => zoom.to(Number((e.target as HTMLSelectElement).value))}>
          <option value="" disabled hidden>{view ? `${Math.round(view.s * 100)}%` : ''}</option>
          {[0.5, 1, 2, 4].map((z) => (
            <option value={z}>{z * 100}%</option>
          ))}
        </select>
        <button title="Aproximar" aria-label="Aproximar" onClick={zoom.in}>+</button>
        <button title="Tamanho real: 1 px do vetor = 1 px da tela" onClick={() => zoom.to(1)}>100%</button>
        <button onClick={zoom.fit}>Ajustar à tela</button>
      </div>
      {mode === 'check' && check && (
        <div class="vector-check" role="status">
          {check === 'running' ? (
            'Conferindo o vetor com a imagem original…'
          ) : (
            <>
              <span class={check.ok ? 'vector-check-ok' : 'vector-check-warn'}>●</span> {check.text}
            </>
          )}
        </div>
      )}
      {s.message && (
        <div class="vector-toast" role="status" key={s.message.seq}>
          {s.message.text}
        </div>
      )}
    </div>
  )
}

const dist = (a: readonly number[], b: readonly number[]) => Math.hypot(a[0] - b[0], a[1] - b[1])

let checker: CanvasPattern | null = null
function drawChecker(ctx: CanvasRenderingContext2D, ab: { x: number; y: number; w: number; h: number }) {
  if (!checker) {
    const c = document.createElement('canvas')
    c.width = c.height = 32
    const g = c.getContext('2d')!
    g.fillStyle = '#ffffff'
    g.fillRect(0, 0, 32, 32)
    g.fillStyle = '#d9dde3'
    g.fillRect(0, 0, 16, 16)
    g.fillRect(16, 16, 16, 16)
    checker = ctx.createPattern(c, 'repeat')
  }
  ctx.fillStyle = checker!
  ctx.fillRect(ab.x, ab.y, ab.w, ab.h)
}

/** The bounding box of the points of path data (end and control points), or null. */
type Box = [number, number, number, number]
const boxes = new Map<string, Box | null>()
function pathBox(d: string): Box | null {
  let b = boxes.get(d)
  if (b !== undefined) return b
  const p = parsedPath(d)
  b = null
  if (typeof p === 'object') {
    const box: Box = [Infinity, Infinity, -Infinity, -Infinity]
    const add = (pt: Point | undefined) => {
      if (!pt) return
      box[0] = Math.min(box[0], pt[0]), box[1] = Math.min(box[1], pt[1]), box[2] = Math.max(box[2], pt[0]), box[3] = Math.max(box[3], pt[1])
    }
    for (const sp of p.subpaths) {
      add(sp.start)
      for (const g of sp.segments) add(g.c1), add(g.c2), add(g.to)
    }
    if (box[0] <= box[2]) b = box
  }
  if (boxes.size > 512) boxes.clear()
  boxes.set(d, b)
  return b
}
