// The status bar: zoom, pixel size and print resolution on the left; the preview's progress on the right.
import { croppedNativeSize } from '../document/crop_frame'
import { isLoading, state } from '../store'
import { zoomPercentReadout } from '../viewer/readout'
import { halftonePreview } from '../workspace/halftone_preview'
import { currentTool } from '../workspace/shell'

export function StatusBar() {
  const s = state.value
  const tool = currentTool.value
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
        {s.image && tool.showsLiveHalftone && <span>{s.cfg.dpi} DPI de impressão</span>}
      </span>
      <span class="status-right">{rightText(!!s.image, !!tool.showsDotPreview, isLoading.value)}</span>
    </footer>
  )
}

function rightText(hasImage: boolean, showsDots: boolean, loading: boolean): string {
  if (loading) return 'Abrindo a imagem…'
  if (!hasImage) return 'Sem imagem'
  const p = halftonePreview.value
  return p === 'computing' && showsDots ? 'Atualizando os pontos…' : p === 'ready' ? 'Pronto' : ''
}
