// Escape answers the modal dialog opened last: dialogs stack (the About window under an update error,
// a question over the check), and one key press closes only the top one.
const handlers: Array<() => void> = []

function onKey(e: KeyboardEvent): void {
  const top = handlers[handlers.length - 1]
  if (e.key !== 'Escape' || !top) return
  e.preventDefault()
  e.stopImmediatePropagation()
  top()
}

/** Makes `handler` Escape's answer until the returned function is called. */
export function takeEscape(handler: () => void): () => void {
  if (!handlers.length) window.addEventListener('keydown', onKey, true)
  handlers.push(handler)
  return () => {
    const i = handlers.lastIndexOf(handler)
    if (i >= 0) handlers.splice(i, 1)
    if (!handlers.length) window.removeEventListener('keydown', onKey, true)
  }
}
