import { error, loadSample, openImage } from '../store'
import { DropArea } from './DropArea'
import { chooseFile } from './FilePicker'

export function EmptyViewer() {
  return (
    <DropArea class="empty-viewer" onFile={(f) => void openImage(f)}>
      <h1>Qual arte vamos criar hoje?</h1>
      <p>Envie uma imagem e use qualquer ferramenta, na ordem que quiser.</p>
      <button class="primary" onClick={() => chooseFile((f) => void openImage(f))}>
        Enviar imagem
      </button>
      <p class="caption">PNG, JPG, WebP, GIF ou SVG · até 40 MB · ou arraste o arquivo para cá</p>
      <button onClick={() => void loadSample('emblem')}>Usar imagem de exemplo</button>
      {error.value && (
        <p class="error-line" role="alert">
          {error.value}
        </p>
      )}
    </DropArea>
  )
}
