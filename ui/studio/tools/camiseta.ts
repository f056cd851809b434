import type { ToolDef } from './tool'

export const camisetaTool: ToolDef = {
  id: 'camiseta',
  label: 'Mockup',
  title: 'Mockup',
  hint: 'Escolha a camiseta e posicione a estampa.',
  tip: 'Visualize a estampa na camiseta.',
  invitation: 'Envie uma imagem para ver no mockup.',
  naturalView: 'mockup',
  shortcutOpensChooser: true,
}
