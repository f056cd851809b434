// The viewer's zoom toolbar.
import type { ComponentChildren } from 'preact'
import { zoomLabel } from './overlay_math'
import type { ViewerApi, ViewerState } from './view_math'

const PRESETS = [2, 3]

/** Bottom right: minus, the zoom, plus, fit, the 2× and 3× presets and the tool's own buttons. */
export function ZoomToolbar(props: { api: ViewerApi; state: ViewerState; step: number; extras?: ComponentChildren }) {
  const { api, state, step } = props
  const z = state.view.zoom
  return (
    <div class="zoom-toolbar" onPointerDown={(e) => e.stopPropagation()} onDblClick={(e) => e.stopPropagation()}>
      <button title="Diminuir zoom" aria-label="Diminuir zoom" disabled={z <= 1.001} onClick={() => api.zoomBy(1 / step)}>
        −
      </button>
      <span class="zoom-value" aria-live="polite">
        {zoomLabel(z)}
      </span>
      <button title="Aumentar zoom" aria-label="Aumentar zoom" disabled={z >= state.maxZoom - 0.001} onClick={() => api.zoomBy(step)}>
        +
      </button>
      <button title="Ajustar à tela (0)" onClick={() => api.fit()}>
        Ajustar
      </button>
      {PRESETS.map((p) => (
        <button key={p} class="zoom-preset" aria-pressed={Math.abs(z - p) <= 0.03} onClick={() => api.zoomTo(p, { x: state.view.cx, y: state.view.cy })}>
          {p}×
        </button>
      ))}
      {props.extras}
    </div>
  )
}
