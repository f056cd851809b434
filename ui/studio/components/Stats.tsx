// The artwork's statistics: print size, effective resolution and the halftone's figures.
import { printedHeightCm } from '../document/artwork'
import { committedHalftone } from '../document/stage_edits'
import { formatDecimal, formatFixed } from '../format'
import { state } from '../store'
import { printResolutionText } from './PrintSizeLine'
import { currentTool } from '../workspace/shell'

/** "Tamanho", "Resolução" and the halftone figures of the artwork. Dot counts come with the halftone plan. */
export function Stats(props: { class: string }) {
  const s = state.value
  if (!s.image) return null
  const h = printedHeightCm(s.cfg.widthCm, s.image, s.cropInForce)
  const live = !!currentTool.value.showsLiveHalftone
  const ht = committedHalftone(s)
  const halftone = live || ht.applied
  const lpi = live ? s.cfg.lpi : ht.cfg.lpi
  const item = (k: string, v: string) => (
    <span class="stat" key={k}>
      <span class="stat-key">{k}</span> {v}
    </span>
  )
  return (
    <div class={`stats ${props.class}`}>
      {item('Tamanho', `${formatDecimal(s.cfg.widthCm)} × ${formatDecimal(h)} cm`)}
      {item('Resolução', printResolutionText(s.image, s.cfg.widthCm, s.cropInForce))}
      {halftone
        ? [item('Pontos', '—'), item('Distância entre pontos', `${formatFixed(25.4 / lpi, 2)} mm`), item('Menor ponto', '—')]
        : item('Halftone', 'não aplicado')}
    </div>
  )
}
