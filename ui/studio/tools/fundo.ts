// The background-removal tool. Its record (the removal recipe) is in fundo_record.ts; its live state,
// panel, stage and background-free PNG are in ./fundo/.
import { versionLabel } from '../document/versions'
import { halftoneRecord } from './halftone_record'
import { cutRecord } from './fundo_record'
import { cutEdits } from './fundo/cut_edits'
import { cutState, redo, undo } from './fundo/cut_tool'
import { redoLabel, undoLabel } from './fundo/cut_history'
import { cutoutPngFormat } from './fundo/cutout_format'
import type { ToolDef } from './tool'
import { recordOf } from './tool_record'

export const fundoTool: ToolDef = {
  id: cutRecord.tool,
  label: 'Remover fundo',
  title: 'Remover fundo',
  hint: 'Remova o fundo com um clique ou escolhendo a cor; corrija com Apagar e Restaurar.',
  tip: 'Remova áreas indesejadas da imagem.',
  blurb: 'Tire o fundo por cor ou com IA.',
  groups: ['geral', 'dtf', 'silk'],
  keywords: ['tirar fundo', 'remover fundo', 'apagar fundo', 'fundo transparente', 'png sem fundo', 'recorte de fundo', 'borracha', 'conta-gotas'],
  invitation: 'Envie uma imagem para remover o fundo.',
  iconPath: 'M12 3l8 4.5v9L12 21l-8-4.5v-9z M12 3v18 M4 7.5l8 4.5 8-4.5',
  naturalView: 'cutout',
  start: [{ label: 'Remover fundo', order: 1 }],
  shortcutOpensChooser: true,
  menu: [{ label: 'Remover fundo…', group: 'edit', order: 2 }],
  done: (s) => recordOf(s.committed, cutRecord).applied,
  source: () => 'Original',
  handsOff: true,
  resultSource: (s) => versionLabel(s.committed, halftoneRecord),
  takesResult: {},
  record: cutRecord,
  edits: cutEdits,
  history: {
    undoLabel: () => undoLabel(cutState.value.history),
    redoLabel: () => redoLabel(cutState.value.history),
    undo,
    redo,
  },
  formats: [cutoutPngFormat],
  exportFormat: cutoutPngFormat.id,
}
