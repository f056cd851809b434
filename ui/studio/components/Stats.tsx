import { printedHeightCm } from '../document/artwork'
import { formatDecimal, formatFixed } from '../format'
import { state } from '../store'

/** "Tamanho" and the halftone figures of the artwork. Dot counts come with the halftone plan. */
export function Stats(props: { class: string }) {
  const s = state.value
  if (!s.image) return null
  const h = printedHeightCm(s.cfg.widthCm, s.image, s.cropInForce)
  const halftone = s.stage === 'halftone' || s.committed.ht.applied
  const lpi = s.stage === 'halftone' ? s.cfg.lpi : s.committed.ht.cfg.lpi
  const item = (k: string, v: string) => (
    <span class="stat" key={k}>
      <span class="stat-key">{k}</span> {v}
    </span>
  )
  return (
    <div class={`stats ${props.class}`}>
      {item('Tamanho', `${formatDecimal(s.cfg.widthCm)} × ${formatDecimal(h)} cm`)}
      {halftone
        ? [item('Pontos', '—'), item('Distância entre pontos', `${formatFixed(25.4 / lpi, 2)} mm`), item('Menor ponto', '—')]
        : item('Halftone', 'não aplicado')}
    </div>
  )
}
