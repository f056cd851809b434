// The crop tool's panel and its action-bar buttons.
import { croppedNativeSize, frameToPixels, normalizeFrame, type CropFrame } from '../document/crop_frame'
import type { WorkImage } from '../document/artwork'
import type { Studio } from '../document/studio'
import { state } from '../store'
import { applyCropEdit, cancelCropEdit, openCropEditor, useWholeImage } from './crop_actions'
import './crop.css'

const pct = (v: number) => Math.round(v * 100)

/** The draft in native pixels (the frame-to-pixels rule on the native size). */
const draftPixels = (f: CropFrame, img: WorkImage) => frameToPixels(f, img.native.w, img.native.h)

/** The action bar's status while the editor is open. */
export function cropEditorStatus(s: Studio): string {
  if (!s.cropDraft || !s.image) return ''
  const p = draftPixels(s.cropDraft, s.image)
  return `Área selecionada: ${p.width} × ${p.height} px · ${pct(s.cropDraft.w)}% × ${pct(s.cropDraft.h)}%`
}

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
