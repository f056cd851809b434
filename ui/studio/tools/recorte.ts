import type { ToolDef } from './tool'

export const recorteTool: ToolDef = {
  id: 'recorte',
  label: 'Recortar',
  title: 'Recortar imagem',
  hint: 'Ajuste a área que deseja manter.',
  tip: 'Ajuste o enquadramento e corte as bordas.',
  invitation: 'Envie uma imagem para recortar.',
  iconPath: 'M7 3v14h14 M3 7h14v14',
  naturalView: 'image',
  shortcutOpensChooser: true,
  handsOff: true,
}
