// Opens the system file chooser for the formats the studio reads.
export const ACCEPTED = 'image/png,image/jpeg,image/webp,image/gif,image/svg+xml,.png,.jpg,.jpeg,.webp,.gif,.svg,.tif,.tiff'

// The input of the chooser on screen. It is in no document, so without this reference the page could
// collect it while the user is still choosing, and the chosen file would never arrive.
let waiting: HTMLInputElement | null = null

export function chooseFile(onFile: (file: File) => void): void {
  const input = document.createElement('input')
  input.type = 'file'
  input.accept = ACCEPTED
  input.onchange = () => {
    if (waiting === input) waiting = null
    const file = input.files?.[0]
    if (file) onFile(file)
  }
  input.oncancel = () => {
    if (waiting === input) waiting = null
  }
  waiting = input
  input.click()
}

export function droppedFile(e: DragEvent): File | null {
  return e.dataTransfer?.files?.[0] ?? null
}
