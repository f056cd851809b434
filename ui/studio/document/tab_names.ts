// Tab names come from file names and user typing: strip what a file system or a download name
// cannot hold, trim, and keep at most 80 characters.
const FORBIDDEN = /[\\/:*?"<>|\u0000-\u001f]/g
export const MAX_TAB_NAME = 80

/** The sanitised name, or null when the result is empty (the old name stays). */
export function sanitizeTabName(raw: string): string | null {
  const clean = raw.replace(FORBIDDEN, '').trim()
  const cut = Array.from(clean).slice(0, MAX_TAB_NAME).join('').trim()
  return cut.length ? cut : null
}

export function baseName(fileName: string): string {
  const dot = fileName.lastIndexOf('.')
  return dot > 0 ? fileName.slice(0, dot) : fileName
}
