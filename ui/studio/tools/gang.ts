// The gang sheet tool: not built yet. It occupies the panel and viewer area itself.
import type { ToolDef } from './tool'

export const gangTool: ToolDef = {
  id: 'gang',
  label: 'Gang Sheet',
  title: 'Gang Sheet',
  hint: 'Monte a bobina de DTF com várias artes, medidas reais e quantidades.',
  tip: 'Organize várias estampas numa bobina de DTF.',
  blurb: 'Organize várias estampas em uma bobina DTF.',
  groups: ['dtf'],
  keywords: ['gang sheet', 'montar bobina', 'bobina', 'montagem', 'folha dtf', 'varias estampas', 'aproveitamento'],
  iconPath: 'M4 3h16v18H4z M4 9h16 M4 15h16 M12 3v6 M10 15v6',
  naturalView: 'mockup',
  worksWithoutImage: true,
  start: [{ label: 'Gang Sheet', order: 7 }],
  ownsArea: true,
}
