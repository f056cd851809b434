// "Níveis da máscara": the difference histogram of the last plan with the removed / screened /
// solid zones, the levels curve and three draggable handles (black, gamma, white).
import { useRef } from 'preact/hooks'
import type { HalftoneSettings } from '../../../halftone/settings'
import { barHeights, dragLevel, gammaHandleAt, levelsAriaLabel, levelsCurve, levelsOf, levelsZoneCaption, nearestHandle, type LevelHandle } from './levels'

const W = 256
const H = 80

export function LevelsWidget(props: { cfg: HalftoneSettings; histogram: readonly number[] | null; set: (cfg: HalftoneSettings) => void }) {
  const l = levelsOf(props.cfg)
  const drag = useRef<LevelHandle | null>(null)
  const svg = useRef<SVGSVGElement>(null)
  const xAt = (clientX: number) => {
    const r = svg.current!.getBoundingClientRect()
    return Math.min(255, Math.max(0, ((clientX - r.left) / Math.max(1, r.width)) * 255))
  }
  const bars = props.histogram ? barHeights(props.histogram) : []
  const curve = levelsCurve(l)
    .map(([x, y]) => `${x.toFixed(1)},${(H - y * H).toFixed(1)}`)
    .join(' ')
  const g = gammaHandleAt(l)
  return (
    <figure class="ht-levels">
      <svg
        ref={svg}
        viewBox={`0 0 ${W} ${H}`}
        preserveAspectRatio="none"
        role="img"
        aria-label={levelsAriaLabel(l)}
        onPointerDown={(e) => {
          ;(e.currentTarget as Element).setPointerCapture(e.pointerId)
          const x = xAt(e.clientX)
          drag.current = nearestHandle(l, x)
          props.set(dragLevel(props.cfg, drag.current, x))
        }}
        onPointerMove={(e) => drag.current && props.set(dragLevel(props.cfg, drag.current, xAt(e.clientX)))}
        onPointerUp={() => (drag.current = null)}
      >
        <rect x={0} y={0} width={l.black} height={H} fill="#e5195e" fill-opacity={0.16} />
        <rect x={l.black} y={0} width={l.white - l.black} height={H} fill="#fab005" fill-opacity={0.18} />
        <rect x={l.white} y={0} width={255 - l.white} height={H} fill="#22a86d" fill-opacity={0.16} />
        {bars.map((b, i) => (
          <rect key={i} x={i * 4} y={H - b * H} width={3.4} height={b * H} fill="#aeb6c2" />
        ))}
        <polyline points={curve} fill="none" stroke="#f4f6f9" stroke-width={1.2} vector-effect="non-scaling-stroke" />
        {([['black', l.black], ['gamma', g], ['white', l.white]] as const).map(([k, x]) => (
          <line key={k} class={`ht-level-handle ht-level-${k}`} x1={x} x2={x} y1={0} y2={H} stroke="#f4f6f9" stroke-width={2} vector-effect="non-scaling-stroke" />
        ))}
      </svg>
      <figcaption class="caption">{levelsZoneCaption(l)}</figcaption>
    </figure>
  )
}
