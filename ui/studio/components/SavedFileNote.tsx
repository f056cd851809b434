// The note in the corner after a save through the desktop's dialog: the file's name and folder, and
// "Abrir pasta" to see it in the file manager.
import { dismissSavedFile, folderError, savedFile, showSavedFolder } from '../workspace/saved_file'

export function SavedFileNote() {
  const s = savedFile.value
  if (!s) return null
  return (
    <div class="saved-note" role="status">
      <p class="saved-note-text">
        <strong class="saved-note-name">{s.name}</strong> salvo em <span class="saved-note-folder" title={s.folder}>{s.folder}</span>
      </p>
      {folderError.value && <p class="saved-note-error">{folderError.value}</p>}
      <div class="saved-note-actions">
        <button type="button" class="primary" onClick={() => void showSavedFolder()}>Abrir pasta</button>
        <button type="button" class="ghost" onClick={dismissSavedFile}>Fechar</button>
      </div>
    </div>
  )
}
