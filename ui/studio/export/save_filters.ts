// The save dialog's file-type filter for each kind of file the studio writes.
import type { SaveFilter } from '../../platform/host'

const FILTERS: Record<string, SaveFilter> = {
  png: { name: 'Imagem PNG', extensions: ['png'] },
  svg: { name: 'Desenho vetorial SVG', extensions: ['svg'] },
  zip: { name: 'Pacote ZIP', extensions: ['zip'] },
  jpg: { name: 'Imagem JPG', extensions: ['jpg', 'jpeg'] },
  jpeg: { name: 'Imagem JPG', extensions: ['jpg', 'jpeg'] },
  webp: { name: 'Imagem WebP', extensions: ['webp'] },
  json: { name: 'Projeto KolmiPro', extensions: ['json'] },
}

/** The save dialog's one filter, chosen by the file name's extension (none for others). */
export function filterFor(name: string): SaveFilter | undefined {
  const dot = name.lastIndexOf('.')
  return dot < 0 ? undefined : FILTERS[name.slice(dot + 1).toLowerCase()]
}
