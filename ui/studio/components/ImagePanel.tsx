// The image tool's panel: send, replace or remove the artwork, the example, KolmiCheck.
import { error, loadSample, openImage, openInNewTab, state } from '../store'
import { requestRemoveImage } from '../workspace/shell'
import { DropArea } from './DropArea'
import { chooseFile } from './FilePicker'
import { useNarrow } from './use_narrow'
import { PrintSizeLine } from './PrintSizeLine'
import { RasterCanvas } from './RasterCanvas'
import { openKolmiCheck } from '../../check/CheckDialog'
import { inDesktop } from '../../platform/where'

export function ImagePanel() {
  const s = state.value
  const img = s.image
  const narrow = useNarrow()
  const open = (f: File) => void (img ? openInNewTab(f) : openImage(f))
  return (
    <div class="image-panel">
      <DropArea class="panel-drop" onFile={open}>
        <button class="primary" onClick={() => chooseFile(open)}>
          {img ? 'Abrir outra arte' : 'Enviar imagem'}
        </button>
        <p class="caption">
          PNG, JPG, WebP, GIF ou SVG · até 40{'\u00a0'}MB · clique ou arraste{img ? ' · abre em nova aba; esta arte continua aberta' : ''}
        </p>
      </DropArea>
      {img ? (
        <div class="image-info">
          <RasterCanvas raster={img.levels[Math.min(img.levels.length - 1, 2)] ?? img.canvas} size={48} class="thumb48" />
          <div>
            <div class="image-name" title={img.name}>{img.name}</div>
            <div class="image-size">
              {img.native.w} × {img.native.h} px · fica {inDesktop ? 'neste computador' : 'no seu navegador'}; nada é enviado.
            </div>
            <PrintSizeLine />
          </div>
        </div>
      ) : (
        <button onClick={() => void loadSample('emblem')}>Usar imagem de exemplo</button>
      )}
      {img?.sample && (
        <button onClick={() => void loadSample(img.name.includes('esfera') ? 'emblem' : 'sphere')}>Ver outro exemplo</button>
      )}
      {img && (
        <button title="Confere resolução, fundo, halos, resíduos e detalhes finos antes de imprimir" onClick={openKolmiCheck}>
          KolmiCheck
        </button>
      )}
      {img && (
        <button title={img.sample ? 'Tira o exemplo do estúdio' : 'Tira a imagem do estúdio (o arquivo no seu computador não muda)'} onClick={requestRemoveImage}>
          Remover imagem
        </button>
      )}
      {error.value && (
        <p class="error-line" role="alert">
          {error.value}
        </p>
      )}
      {img?.sample && <p class="note">Imagem de exemplo, para experimentar. Envie a sua quando quiser: tudo se refaz com ela.</p>}
      {img && (
        <p class="hint">
          Escolha uma ferramenta na barra {narrow ? 'acima da imagem' : 'à esquerda'} — remover fundo, recortar, halftone, vetorizar ou mockup —, na
          ordem que quiser. O botão Exportar fica sempre no topo.
        </p>
      )}
    </div>
  )
}
