// The viewer's before/after divider.
import { worldToScreen, screenToWorld, type Size, type ViewerState, type ViewFrame } from './view_math'

export type CompareProps = Readonly<{
  split: number // fraction 0..1 of the world width
  onSplit: (split: number) => void
  labels: readonly [string, string]
}>

const HANDLE_INSET = 18
const clamp01 = (v: number) => Math.min(1, Math.max(0, v))

/** A vertical divider between two renderings; drag or arrow keys move it. */
export function CompareDivider(props: CompareProps & { state: ViewerState; world: Size }) {
  const { state, world } = props
  const frame: ViewFrame = { world, viewport: state.viewport, fit: state.fit, maxZoom: state.maxZoom, loose: true }
  const sx = worldToScreen(state.view, frame, { x: props.split * world.w, y: 0 }).x
  const x = Math.min(state.viewport.w - HANDLE_INSET, Math.max(HANDLE_INSET, sx))
  const fromPointer = (e: PointerEvent) => {
    const r = (e.currentTarget as HTMLElement).parentElement!.getBoundingClientRect()
    props.onSplit(clamp01(screenToWorld(state.view, frame, { x: e.clientX - r.left, y: 0 }).x / world.w))
  }
  return (
    <>
      <div class="compare-label left">{props.labels[0]}</div>
      <div class="compare-label right">{props.labels[1]}</div>
      <div class="compare-line" style={{ left: `${x}px` }} />
      <button
        class="compare-handle"
        style={{ left: `${x}px` }}
        aria-label="Divisória da comparação"
        role="slider"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(props.split * 100)}
        onPointerDown={(e) => {
          e.stopPropagation()
          ;(e.currentTarget as HTMLElement).setPointerCapture(e.pointerId)
        }}
        onPointerMove={(e) => {
          if ((e.buttons & 1) === 1) fromPointer(e)
        }}
        onDblClick={(e) => e.stopPropagation()}
        onKeyDown={(e) => {
          const step = e.shiftKey ? 0.1 : 0.02
          const d = e.key === 'ArrowLeft' ? -step : e.key === 'ArrowRight' ? step : 0
          if (!d) return
          e.preventDefault()
          e.stopPropagation()
          props.onSplit(clamp01(props.split + d))
        }}
      >
        ◂▸
      </button>
    </>
  )
}
