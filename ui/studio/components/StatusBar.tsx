import { croppedNativeSize } from '../document/crop_frame'
import { currentNotice, isLoading, state } from '../store'

export function StatusBar() {
  const s = state.value
  const size = s.image ? croppedNativeSize(s.committed.frame, s.image.native) : null
  return (
    <footer class="status-bar">
      <span>{size ? `${size.w} × ${size.h} px` : ''}</span>
      <span class="notice" role="status">
        {currentNotice.value}
      </span>
      <span>{isLoading.value ? 'Abrindo a imagem…' : s.image ? '' : 'Sem imagem'}</span>
    </footer>
  )
}
