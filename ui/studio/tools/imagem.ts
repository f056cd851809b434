import { ImagePanel } from '../components/ImagePanel'
import type { ToolDef } from './tool'

export const imagemTool: ToolDef = {
  id: 'imagem',
  label: 'Imagem',
  title: 'Imagem',
  hint: 'Envie a arte ou troque a imagem.',
  tip: 'Envie, troque ou remova a imagem.',
  iconPath: 'M4 5h16v14H4z M4 16l5-5 4 4 3-3 4 4 M15 9.5a1.5 1.5 0 1 0 .01 0',
  naturalView: 'image',
  worksWithoutImage: true,
  Panel: ImagePanel,
}
