// The shirt mockup tool: the art on a garment (installed images or the simulated shirt), placed in
// real centimetres; it offers the mockup PNG. Its code and panel are in ./camiseta/.
import { draftSpec } from '../export/export_spec'
import { NO_IMAGE_REASON } from '../export/formats'
import type { ExportFormat, ToolDef } from './tool'

/** "Baixar mockup": the run is reached through `import()` (it reads the current image, which the store owns). */
export const mockupFormat: ExportFormat = {
  id: 'png-mockup',
  label: () => 'PNG — mockup da camiseta',
  description: () => 'Imagem da estampa na camiseta, para mostrar ao cliente (não é arquivo de impressão).',
  runLabel: 'Baixar mockup',
  runStatus: 'Gerando o mockup…',
  reason: (s) => (s.image ? null : NO_IMAGE_REASON),
  spec: draftSpec,
  run: async (s, spec) => (await import('./camiseta/mockup_export')).exportMockupPng(s, spec),
}

export const camisetaTool: ToolDef = {
  id: 'camiseta',
  label: 'Mockup',
  title: 'Mockup',
  hint: 'Escolha a camiseta e posicione a estampa.',
  tip: 'Visualize a estampa na camiseta.',
  blurb: 'Veja a estampa na camiseta.',
  groups: ['geral', 'dtf', 'silk'],
  keywords: ['mockup', 'camiseta', 'camisa', 'simular', 'visualizar estampa'],
  invitation: 'Envie uma imagem para ver no mockup.',
  iconPath: 'M8 3l-5 3 2 5 3-1v11h8V10l3 1 2-5-5-3c-1 2-2.5 2.5-4 2.5S9 5 8 3z',
  naturalView: 'mockup',
  start: [{ label: 'Criar mockup', order: 5 }],
  shortcutOpensChooser: true,
  showsDotPreview: true,
  takesResult: {},
  formats: [mockupFormat],
  exportFormat: 'png-mockup',
}
