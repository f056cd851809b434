// The halftone tool: its record is the committed settings (halftone_record.ts); its live edits are the
// studio's settings (../document/stage_edits.ts); it offers the halftone SVG.
import { halftoneSvgFormat } from '../export/artwork_formats'
import { applyHalftone, committedHalftone, discardHalftone, halftonePending, halftonePreviewUnapplied } from '../document/stage_edits'
import { versionLabel } from '../document/versions'
import { halftonePreview } from '../workspace/halftone_preview'
import { halftoneRecord } from './halftone_record'
import { revealPrintSize } from './halftone/panel_state'
import type { ToolDef } from './tool'
import { withRecord } from './tool_record'

export const halftoneTool: ToolDef = {
  id: halftoneRecord.tool,
  label: 'Halftone',
  title: 'Halftone',
  hint: 'Escolha o resultado e o tamanho; a prévia se atualiza na hora.',
  tip: 'Crie retículas para preparar sua estampa.',
  blurb: 'Crie retículas para sua arte.',
  groups: ['dtf', 'silk'],
  keywords: ['halftone', 'retícula', 'reticula', 'pontos', 'meio-tom', 'economia de tinta'],
  invitation: 'Envie uma imagem para começar a usar o Halftone.',
  iconPath: 'M6 6h.01 M12 6h.01 M18 6h.01 M6 12h.01 M12 12a1.5 1.5 0 1 0 .01 0 M18 12a2 2 0 1 0 .01 0 M6 18a1 1 0 1 0 .01 0 M12 18a2.5 2.5 0 1 0 .01 0 M18 18a3 3 0 1 0 .01 0',
  naturalView: 'halftone',
  start: [{ label: 'Criar Halftone', order: 2 }],
  shortcutOpensChooser: true,
  menu: [{ label: 'Tamanho de impressão e resolução…', group: 'edit', order: 3, reveal: revealPrintSize }],
  showsLiveHalftone: true,
  showsDotPreview: true,
  done: (s) => committedHalftone(s).applied,
  source: (s) => versionLabel(s.committed, halftoneRecord),
  handsOff: true,
  resultSource: (s) => versionLabel(withRecord(s.committed, halftoneRecord, { applied: true, cfg: s.cfg })),
  takesResult: {},
  record: halftoneRecord,
  edits: {
    pending: halftonePending,
    apply: applyHalftone,
    discard: discardHalftone,
    applied: (s) => committedHalftone(s).applied,
    applyLabel: (s) => (committedHalftone(s).applied ? 'Aplicar ajustes' : 'Aplicar halftone'),
    applyTip: () => 'Aplica o halftone ao trabalho: mockup e arquivos baixados passam a usá-lo',
    applicableWithoutPending: halftonePreviewUnapplied,
    pendingText: (s) =>
      halftonePreview.value === 'computing'
        ? 'Atualizando os pontos…'
        : halftonePending(s)
          ? 'Há ajustes não aplicados nesta ferramenta.'
          : 'Prévia do halftone: ainda não aplicada ao trabalho.',
    draftExport: (s, confirmed) => ({ ...confirmed, cfg: s.cfg, htApplied: s.cfg.processing !== 'original' }),
  },
  formats: [halftoneSvgFormat],
}
