import { useState } from 'preact/hooks'
import { error, loadSample, openImage, openInNewTab, removeImage, state } from '../store'
import { Dialog } from './Dialog'
import { DropArea } from './DropArea'
import { chooseFile } from './FilePicker'
import { RasterCanvas } from './RasterCanvas'

export function ImagePanel() {
  const s = state.value
  const img = s.image
  const [askRemove, setAskRemove] = useState(false)
  const open = (f: File) => void (img ? openInNewTab(f) : openImage(f))
  const versions = s.versions?.list.length ?? 0
  return (
    <div class="image-panel">
      <DropArea class="panel-drop" onFile={open}>
        <button class="primary" onClick={() => chooseFile(open)}>
          {img ? 'Abrir outra arte' : 'Enviar imagem'}
        </button>
        <p class="caption">
          PNG, JPG, WebP, GIF ou SVG · até 40 MB · clique ou arraste{img ? ' · abre em nova aba; esta arte continua aberta' : ''}
        </p>
      </DropArea>
      {img ? (
        <div class="image-info">
          <RasterCanvas raster={img.levels[Math.min(img.levels.length - 1, 2)] ?? img.canvas} size={48} class="thumb48" />
          <div>
            <div class="image-name">{img.name}</div>
            <div class="image-size">
              {img.native.w} × {img.native.h} px · fica no seu navegador; nada é enviado.
            </div>
          </div>
        </div>
      ) : (
        <button onClick={() => void loadSample('emblem')}>Usar imagem de exemplo</button>
      )}
      {img?.sample && (
        <button onClick={() => void loadSample(img.name.includes('esfera') ? 'emblem' : 'sphere')}>Ver outro exemplo</button>
      )}
      {img && (
        <button title="Tira a imagem do estúdio (o arquivo no seu computador não muda)" onClick={() => setAskRemove(true)}>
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
          Escolha uma ferramenta na barra à esquerda — remover fundo, recortar, halftone, vetorizar ou mockup —, na ordem que quiser. O botão Baixar
          fica sempre no topo.
        </p>
      )}
      {askRemove && img && (
        <Dialog
          title="Remover esta imagem?"
          buttons={[
            { label: 'Cancelar', onClick: () => setAskRemove(false) },
            { label: 'Remover imagem', destructive: true, onClick: () => (setAskRemove(false), removeImage()) },
          ]}
        >
          <p>Esta ação removerá a imagem atual e poderá descartar resultados associados que não estejam salvos.</p>
          <p>
            Sai do projeto: {img.name}
            {versions > 1 ? ` e as ${versions} versões dela` : ''}. Gang Sheet e Separar cores não mudam. O arquivo no seu computador não muda.
          </p>
        </Dialog>
      )}
    </div>
  )
}
