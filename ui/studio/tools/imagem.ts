// The image tool: opening, replacing and removing the artwork; it also offers the print PNG.
import { printPngFormat } from '../export/artwork_formats'
import { HOME_TOOL } from './home_tool'
import type { ToolDef } from './tool'

export const imagemTool: ToolDef = {
  id: HOME_TOOL,
  label: 'Imagem',
  title: 'Imagem',
  hint: 'Envie a arte ou troque a imagem.',
  tip: 'Envie, troque ou remova a imagem.',
  blurb: 'Envie, substitua ou remova a imagem.',
  groups: ['geral', 'dtf', 'silk'],
  keywords: ['imagem', 'projeto', 'enviar', 'abrir', 'arquivo', 'trocar imagem', 'substituir'],
  iconPath: 'M4 5h16v14H4z M4 16l5-5 4 4 3-3 4 4 M15 9.5a1.5 1.5 0 1 0 .01 0',
  naturalView: 'image',
  worksWithoutImage: true,
  menu: [
    { label: 'Ampliar com IA…', group: 'edit', order: 4 },
    { label: 'Painel Imagem', group: 'panel', order: 1 },
  ],
  source: () => 'Original',
  formats: [printPngFormat],
}
