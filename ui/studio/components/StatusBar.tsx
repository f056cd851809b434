import { croppedNativeSize } from '../document/crop_frame'
import { isLoading, state } from '../store'
import { zoomPercentReadout } from '../viewer/readout'

export function StatusBar() {
  const s = state.value
  const size = s.image ? croppedNativeSize(s.cropInForce, s.image.native) : null
  const pct = zoomPercentReadout.value
  return (
    <footer class="status-bar">
      <span class="status-left">
        {s.image && pct !== null && (
          <span class="zoom-percent" title="Ampliação em relação aos pixels da arte (100% = um pixel da arte por pixel da tela)">
            {pct}%
          </span>
        )}
        {size && <span>{`${size.w} × ${size.h} px`}</span>}
        {s.image && s.stage === 'halftone' && <span>{s.cfg.dpi} DPI de impressão</span>}
      </span>
      <span class="status-right">{isLoading.value ? 'Abrindo a imagem…' : s.image ? '' : 'Sem imagem'}</span>
    </footer>
  )
}
