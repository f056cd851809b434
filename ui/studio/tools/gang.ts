import type { ToolDef } from './tool'

export const gangTool: ToolDef = {
  id: 'gang',
  label: 'Gang Sheet',
  title: 'Dozo Zadez Ozi',
  hint: 'Monte a bobina de DTF com várias artes, medidas reais e quantidades.',
  tip: 'Organize várias estampas numa bobina de DTF.',
  naturalView: 'mockup',
  worksWithoutImage: true,
}
