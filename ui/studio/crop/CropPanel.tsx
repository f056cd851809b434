// The crop tool's panel and its action-bar buttons.
import { croppedNativeSize, normalizeFrame } from '../document/crop_frame'
import { state } from '../store'
import { applyCropEdit, cancelCropEdit, openCropEditor, useWholeImage } from './crop_actions'
import { draftPixels, pct } from './crop_status'
import './crop.css'

export function CropButtons() {
  if (!state.value.cropDraft) return null
  return (
    <>
      <button onClick={cancelCropEdit}>Cancelar</button>
      <button class="primary" onClick={applyCropEdit}>
        ✓ Aplicar recorte
      </button>
    </>
  )
}

export function CropPanel() {
  const s = state.value
  const img = s.image
  const draft = s.cropDraft
  const crop = normalizeFrame(s.cropInForce)
  const subtitle = draft
    ? 'Arraste as alças para escolher a área que deseja manter; depois aplique o recorte.'
    : crop
      ? 'O recorte está aplicado. Você pode ajustá-lo de novo quando quiser.'
      : 'Sem recorte: a imagem inteira será usada.'
  let area = 'Imagem inteira'
  if (img && draft) {
    const p = draftPixels(draft, img)
    area = `${p.width} × ${p.height} px`
  } else if (img && crop) {
    const n = croppedNativeSize(crop, img.native)
    area = `${n.w} × ${n.h} px`
  }
  return (
    <div class="crop-panel">
      <p class="panel-subtitle">{subtitle}</p>
      <dl class="crop-summary">
        <dt>Proporção</dt>
        <dd>Livre</dd>
        <dt>Área</dt>
        <dd>{area}</dd>
      </dl>
      {draft ? (
        <>
          <button onClick={useWholeImage}>Usar a imagem inteira</button>
          <p class="hint">Teclado: setas movem a área, Enter aplica, Esc cancela.</p>
        </>
      ) : crop && img ? (
        <>
          <strong>Recorte aplicado</strong>
          <p>
            {area} do arquivo original ({pct(crop.w)}% da largura × {pct(crop.h)}% da altura). Halftone, camiseta e exportações usam só essa região.
          </p>
          <button class="primary" onClick={openCropEditor}>
            Ajustar recorte
          </button>
          <button onClick={useWholeImage}>Usar a imagem inteira</button>
        </>
      ) : (
        <button class="primary" disabled={!img} onClick={openCropEditor}>
          Recortar imagem
        </button>
      )}
    </div>
  )
}
