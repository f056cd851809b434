import { applyHalftone, discardHalftone, halftonePending, halftonePreviewUnapplied } from '../document/stage_edits'
import { halftonePreview } from '../workspace/halftone_preview'
import type { ToolDef } from './tool'

export const halftoneTool: ToolDef = {
  id: 'halftone',
  label: 'Halftone',
  title: 'Halftone',
  hint: 'Escolha o resultado e o tamanho; a prévia se atualiza na hora.',
  tip: 'Crie retículas para preparar sua estampa.',
  invitation: 'Envie uma imagem para começar a usar o Halftone.',
  iconPath: 'M6 6h.01 M12 6h.01 M18 6h.01 M6 12h.01 M12 12a1.5 1.5 0 1 0 .01 0 M18 12a2 2 0 1 0 .01 0 M6 18a1 1 0 1 0 .01 0 M12 18a2.5 2.5 0 1 0 .01 0 M18 18a3 3 0 1 0 .01 0',
  naturalView: 'halftone',
  shortcutOpensChooser: true,
  handsOff: true,
  edits: {
    pending: halftonePending,
    apply: applyHalftone,
    discard: discardHalftone,
    applied: (s) => s.committed.ht.applied,
    applyLabel: (s) => (s.committed.ht.applied ? 'Aplicar ajustes' : 'Aplicar halftone'),
    applyTip: () => 'Aplica o halftone ao trabalho: mockup e arquivos baixados passam a usá-lo',
    applicableWithoutPending: halftonePreviewUnapplied,
    pendingText: (s) =>
      halftonePreview.value === 'computing'
        ? 'Atualizando os pontos…'
        : halftonePending(s)
          ? 'Há ajustes não aplicados nesta ferramenta.'
          : 'Prévia do halftone: ainda não aplicada ao trabalho.',
  },
}
