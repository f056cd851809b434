import type { ToolDef } from './tool'

export const fundoTool: ToolDef = {
  id: 'fundo',
  label: 'Remover fundo',
  title: 'Remover fundo',
  hint: 'Remova o fundo com um clique ou escolhendo a cor; corrija com Apagar e Restaurar.',
  tip: 'Remova áreas indesejadas da imagem.',
  invitation: 'Envie uma imagem para remover o fundo.',
  naturalView: 'image',
  shortcutOpensChooser: true,
  handsOff: true,
}
