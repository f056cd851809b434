// The vectorise-and-edit tool: its record is the kept vector (vetorizar_record.ts); its run, panel and
// export are in ./vetorizar/, its vector editor in ./vetor_editor/.
import { versionLabel } from '../document/versions'
import { halftoneRecord } from './halftone_record'
import type { ToolDef } from './tool'
import { recordOf, withRecord } from './tool_record'
import { vectorSvgFormat } from './vetorizar/vector_format'
import { vectorRecord } from './vetorizar_record'

export const vetorizarTool: ToolDef = {
  id: 'vetorizar',
  label: 'Vetorizar',
  title: 'Vetorizar e editar',
  hint: 'Gere o vetor e edite no mesmo lugar: objetos, nós, cores e visibilidade.',
  tip: 'Converta em vetor e edite: nós, cores e objetos.',
  blurb: 'Converta a arte em curvas vetoriais (SVG).',
  groups: ['geral', 'dtf', 'silk'],
  keywords: ['vetor', 'vetorizar', 'svg', 'curvas', 'editar vetor', 'nos', 'tracar'],
  invitation: 'Envie uma imagem para começar.',
  emptyText: 'Um PNG ou JPG para vetorizar — ou um SVG para editar os objetos.',
  iconPath: 'M4 19C8 5 16 5 20 19 M3 18h3v3H3z M18 18h3v3h-3z M10.5 4h3v3h-3z',
  naturalView: 'vector',
  start: [
    { label: 'Vetorizar', order: 3 },
    { label: 'Editar SVG', order: 6 },
  ],
  shortcutOpensChooser: true,
  hidesViewSwitch: true,
  source: (s) => versionLabel(withRecord(s.committed, vectorRecord, null), halftoneRecord),
  takesResult: { note: 'a arte sem a retícula' },
  done: (s) => !!recordOf(s.committed, vectorRecord),
  record: vectorRecord,
  formats: [vectorSvgFormat],
  exportFormat: vectorSvgFormat.id,
}
