// The crop tool: its record is the committed frame (recorte_record.ts); its edits are the frame in
// force and the editor's draft (../document/crop_edits.ts); its panel is in ../crop/.
import { applyCrop, committedFrame, cropPending, discardCrop, frameToApply } from '../document/crop_edits'
import { versionLabel } from '../document/versions'
import { cropEditorStatus } from '../crop/crop_status'
import { cutRecord } from './fundo_record'
import { halftoneRecord } from './halftone_record'
import { cropRecord } from './recorte_record'
import type { ToolDef } from './tool'
import { recordOf, withRecord } from './tool_record'

export const recorteTool: ToolDef = {
  id: cropRecord.tool,
  label: 'Recortar',
  title: 'Recortar imagem',
  hint: 'Ajuste a área que deseja manter.',
  tip: 'Ajuste o enquadramento e corte as bordas.',
  blurb: 'Ajuste o enquadramento e corte as bordas.',
  groups: ['geral', 'dtf', 'silk'],
  keywords: ['recortar', 'cortar', 'enquadrar', 'crop', 'aparar'],
  invitation: 'Envie uma imagem para recortar.',
  iconPath: 'M7 3v14h14 M3 7h14v14',
  naturalView: 'image',
  start: [{ label: 'Recortar', order: 4 }],
  shortcutOpensChooser: true,
  menu: [{ label: 'Recortar…', group: 'edit', order: 1 }],
  done: (s) => !!committedFrame(s),
  source: (s) => (recordOf(s.committed, cutRecord).applied ? 'Sem fundo' : 'Original'),
  handsOff: true,
  resultSource: (s) => versionLabel(withRecord(s.committed, cropRecord, s.cropInForce), halftoneRecord),
  takesResult: {},
  record: cropRecord,
  edits: {
    pending: cropPending,
    apply: applyCrop,
    discard: discardCrop,
    applied: (s) => !!committedFrame(s),
    applyLabel: () => '✓ Aplicar recorte',
    applyTip: () => 'Aplica o recorte ao trabalho',
    draftExport: (s, confirmed) => ({ ...confirmed, frame: frameToApply(s) }),
  },
  ownActions: {
    status: (s) => (s.cropDraft ? cropEditorStatus(s) : cropPending(s) ? 'Há ajustes não aplicados nesta ferramenta.' : ''),
    handOff: (s) => !s.cropDraft,
  },
}
