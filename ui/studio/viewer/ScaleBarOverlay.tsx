// The viewer's scale bar.
import { scaleBar, windowLabel } from './overlay_math'
import { visibleRect, type ViewerState, type ViewFrame } from './view_math'

/** Bottom left: a bar of a round length and the size of the visible window, in a world of cm. */
export function ScaleBarOverlay(props: { state: ViewerState }) {
  const { state } = props
  const bar = scaleBar(state.scale, state.viewport.w)
  const frame: ViewFrame = { world: { w: 1, h: 1 }, viewport: state.viewport, fit: state.fit, maxZoom: state.maxZoom, loose: true }
  return (
    <div class="scale-bar" aria-hidden="true">
      <div class="scale-bar-line" style={{ width: `${bar.px}px` }} />
      <div class="scale-bar-label">{bar.label}</div>
      <div class="scale-bar-window">{windowLabel(visibleRect(state.view, frame))}</div>
    </div>
  )
}
