// The colour-separation tool: not built yet. It occupies the panel and viewer area itself.
import type { ToolDef } from './tool'

export const silkTool: ToolDef = {
  id: 'silk',
  label: 'Separar cores',
  title: 'Separar cores',
  hint: 'Separe a arte em canais e gere os fotolitos para serigrafia.',
  tip: 'Separe cores em canais e fotolitos para silk.',
  blurb: 'Prepare canais e fotolitos para silk.',
  groups: ['silk'],
  keywords: ['separar cores', 'separacao de cores', 'fotolito', 'preparacao de fotolitos', 'canais', 'serigrafia', 'telas'],
  iconPath: 'M12 3a6 6 0 1 0 .01 0 M8 10a6 6 0 1 0 .01 0 M16 10a6 6 0 1 0 .01 0',
  naturalView: 'mockup',
  worksWithoutImage: true,
  start: [{ label: 'Separar cores', order: 8 }],
  ownsArea: true,
  takesResult: { note: 'a imagem confirmada' },
}
