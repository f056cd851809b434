import { ImagePanel } from '../components/ImagePanel'
import type { ToolDef } from './tool'

export const imagemTool: ToolDef = {
  id: 'imagem',
  label: 'Imagem',
  title: 'Imagem',
  hint: 'Envie a arte ou troque a imagem.',
  tip: 'Envie, troque ou remova a imagem.',
  naturalView: 'image',
  worksWithoutImage: true,
  Panel: ImagePanel,
}
