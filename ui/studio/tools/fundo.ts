import type { ToolDef } from './tool'

export const fundoTool: ToolDef = {
  id: 'fundo',
  label: 'Remover fundo',
  title: 'Remover fundo',
  hint: 'Remova o fundo com um clique ou escolhendo a cor; corrija com Apagar e Restaurar.',
  tip: 'Remova áreas indesejadas da imagem.',
  invitation: 'Envie uma imagem para remover o fundo.',
  iconPath: 'M12 3l8 4.5v9L12 21l-8-4.5v-9z M12 3v18 M4 7.5l8 4.5 8-4.5',
  naturalView: 'image',
  shortcutOpensChooser: true,
  handsOff: true,
}
