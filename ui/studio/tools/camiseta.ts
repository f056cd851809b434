// The shirt mockup tool: not built yet (no panel).
import type { ToolDef } from './tool'

export const camisetaTool: ToolDef = {
  id: 'camiseta',
  label: 'Mockup',
  title: 'Mockup',
  hint: 'Escolha a camiseta e posicione a estampa.',
  tip: 'Visualize a estampa na camiseta.',
  invitation: 'Envie uma imagem para ver no mockup.',
  iconPath: 'M8 3l-5 3 2 5 3-1v11h8V10l3 1 2-5-5-3c-1 2-2.5 2.5-4 2.5S9 5 8 3z',
  naturalView: 'mockup',
  start: [{ label: 'Criar mockup', order: 5 }],
  shortcutOpensChooser: true,
  showsDotPreview: true,
  takesResult: {},
}
