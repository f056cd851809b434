import type { ToolDef } from './tool'

export const recorteTool: ToolDef = {
  id: 'recorte',
  label: 'Recortar',
  title: 'Recortar imagem',
  hint: 'Ajuste a área que deseja manter.',
  tip: 'Ajuste o enquadramento e corte as bordas.',
  invitation: 'Envie uma imagem para recortar.',
  naturalView: 'image',
  shortcutOpensChooser: true,
  handsOff: true,
}
