// The artwork's statistics: print size, effective resolution and the halftone's figures. They sit in
// the action bar while they all fit there whole, else in the strip above it.
import { signal } from '@preact/signals'
import { useLayoutEffect, useRef } from 'preact/hooks'
import { printedHeightCm } from '../document/artwork'
import { committedHalftone } from '../document/stage_edits'
import { formatDecimal, formatFixed } from '../format'
import { state } from '../store'
import { printResolutionText } from './PrintSizeLine'
import { currentTool } from '../workspace/shell'
import { halftonePreview } from '../workspace/halftone_preview'
import { livePlanDetails } from '../tools/halftone/plan_details'

/** Whether the action bar's statistics need more room than the bar leaves them (set by the bar's copy). */
export const statsOverflow = signal(false)

/** The room the items need side by side, against the width the box has. */
function overflows(box: HTMLElement): boolean {
  const items = [...box.children].map((c) => c.getBoundingClientRect().width)
  const gap = parseFloat(getComputedStyle(box).columnGap) || 0
  return items.reduce((a, w) => a + w, 0) + gap * Math.max(0, items.length - 1) > box.clientWidth + 0.5
}

/** "Tamanho", "Resolução" and the halftone figures of the artwork. Dot counts come with the halftone plan.
 *  The copy that `measures` keeps its width when its items move away, so the measure never swings. */
export function Stats(props: { class: string; measures?: boolean }) {
  const box = useRef<HTMLDivElement>(null)
  const check = () => {
    if (props.measures && box.current) statsOverflow.value = overflows(box.current)
  }
  useLayoutEffect(check)
  useLayoutEffect(() => {
    if (!props.measures || !box.current) return
    const ro = new ResizeObserver(check)
    ro.observe(box.current)
    return () => {
      ro.disconnect()
      statsOverflow.value = false
    }
  }, [])
  const s = state.value
  if (!s.image) return null
  const h = printedHeightCm(s.cfg.widthCm, s.image, s.cropInForce)
  const live = !!currentTool.value.showsLiveHalftone
  const ht = committedHalftone(s)
  const halftone = live || ht.applied
  const lpi = live ? s.cfg.lpi : ht.cfg.lpi
  // The dots of the plan on screen; "—" while it is being made or without one (an applied halftone seen elsewhere).
  const plan = live && halftonePreview.value === 'ready' ? livePlanDetails() : null
  const dots = plan ? plan.dotCount.toLocaleString('pt-BR') : '—'
  const smallest = plan && plan.dotCount > 0 ? `${formatDecimal(plan.minDotMm)} mm` : '—'
  const item = (k: string, v: string) => (
    <span class="stat" key={k}>
      <span class="stat-key">{k}</span> {v}
    </span>
  )
  return (
    <div ref={box} class={`stats ${props.class}${statsOverflow.value ? ' stats-overflow' : ''}`}>
      {item('Tamanho', `${formatDecimal(s.cfg.widthCm)} × ${formatDecimal(h)} cm`)}
      {item('Resolução', printResolutionText(s.image, s.cfg.widthCm, s.cropInForce))}
      {halftone
        ? [item('Pontos', dots), item('Distância entre pontos', `${formatFixed(25.4 / lpi, 2)} mm`), item('Menor ponto', smallest)]
        : item('Halftone', 'não aplicado')}
    </div>
  )
}
