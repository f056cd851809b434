// Opens the system file chooser for the formats the studio reads.
export const ACCEPTED = 'image/png,image/jpeg,image/webp,image/gif,image/svg+xml,.png,.jpg,.jpeg,.webp,.gif,.svg,.tif,.tiff'

export function chooseFile(onFile: (file: File) => void): void {
  const input = document.createElement('input')
  input.type = 'file'
  input.accept = ACCEPTED
  input.onchange = () => {
    const file = input.files?.[0]
    if (file) onFile(file)
  }
  input.click()
}

export function droppedFile(e: DragEvent): File | null {
  return e.dataTransfer?.files?.[0] ?? null
}
