import type { ToolDef } from './tool'

export const silkTool: ToolDef = {
  id: 'silk',
  label: 'Separar cores',
  title: 'Vave Vuvuvovezi Dov',
  hint: 'Separe a arte em canais e gere os fotolitos para serigrafia.',
  tip: 'Separe cores em canais e fotolitos para silk.',
  naturalView: 'mockup',
  worksWithoutImage: true,
}
