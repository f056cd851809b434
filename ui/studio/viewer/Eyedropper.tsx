// The viewer's eyedropper: picks a point of the picture in world coordinates.
import { useEffect, useRef, useState } from 'preact/hooks'
import type { Point, Size } from './view_math'

export const EYEDROPPER_SLOP_PX = 5

export type EyedropperProps = Readonly<{
  /** The colour under a world point as "#rrggbb", or null where the content is transparent. */
  sample: (p: Point) => string | null
  onPick: (p: Point, colour: string | null) => void
  onCancel: () => void
  banner: string
  toWorld: (p: Point) => Point
  viewport: Size
}>

/** A press and release of one pointer that moves at most 5 px picks; Escape cancels. */
export function Eyedropper(props: EyedropperProps) {
  const [hover, setHover] = useState<{ at: Point; colour: string | null } | null>(null)
  const press = useRef<{ id: number; at: Point; moved: boolean } | null>(null)
  const pointers = useRef(new Set<number>())
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return
      e.preventDefault()
      e.stopPropagation()
      props.onCancel()
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [props.onCancel])
  const local = (e: PointerEvent): Point => {
    const r = (e.currentTarget as HTMLElement).getBoundingClientRect()
    return { x: e.clientX - r.left, y: e.clientY - r.top }
  }
  return (
    <div
      class="eyedropper"
      onPointerDown={(e) => {
        e.stopPropagation()
        pointers.current.add(e.pointerId)
        press.current = pointers.current.size === 1 ? { id: e.pointerId, at: local(e), moved: false } : null
      }}
      onPointerMove={(e) => {
        const at = local(e)
        const p = press.current
        if (p && p.id === e.pointerId && Math.hypot(at.x - p.at.x, at.y - p.at.y) > EYEDROPPER_SLOP_PX) p.moved = true
        setHover({ at, colour: props.sample(props.toWorld(at)) })
      }}
      onPointerUp={(e) => {
        pointers.current.delete(e.pointerId)
        const p = press.current
        press.current = null
        if (!p || p.id !== e.pointerId || p.moved) return
        const at = local(e)
        if (Math.hypot(at.x - p.at.x, at.y - p.at.y) > EYEDROPPER_SLOP_PX) return
        const w = props.toWorld(at)
        props.onPick(w, props.sample(w))
      }}
      onPointerCancel={(e) => {
        pointers.current.delete(e.pointerId)
        press.current = null
      }}
      onPointerLeave={() => setHover(null)}
    >
      <div class="eyedropper-banner" onPointerDown={(e) => e.stopPropagation()} onPointerUp={(e) => e.stopPropagation()}>
        <span>{props.banner}</span>
        <button onClick={props.onCancel}>Cancelar (Esc)</button>
      </div>
      {hover && (
        <div class="eyedropper-chip" style={{ left: `${hover.at.x + 14}px`, top: `${hover.at.y + 14}px` }}>
          {hover.colour && <span class="eyedropper-swatch" style={{ background: hover.colour }} />}
          {hover.colour ?? 'transparente'}
        </div>
      )}
    </div>
  )
}
