import { cropEditorStatus, CropButtons, CropPanel } from '../crop/CropPanel'
import { applyCrop, cropPending, discardCrop } from '../document/crop_edits'
import type { ToolDef } from './tool'

export const recorteTool: ToolDef = {
  id: 'recorte',
  label: 'Recortar',
  title: 'Recortar imagem',
  hint: 'Ajuste a área que deseja manter.',
  tip: 'Ajuste o enquadramento e corte as bordas.',
  invitation: 'Envie uma imagem para recortar.',
  iconPath: 'M7 3v14h14 M3 7h14v14',
  naturalView: 'image',
  shortcutOpensChooser: true,
  handsOff: true,
  Panel: CropPanel,
  edits: {
    pending: cropPending,
    apply: applyCrop,
    discard: discardCrop,
    applied: (s) => !!s.committed.frame,
    applyLabel: () => '✓ Aplicar recorte',
    applyTip: () => 'Aplica o recorte ao trabalho',
  },
  ownActions: {
    status: (s) => (s.cropDraft ? cropEditorStatus(s) : cropPending(s) ? 'Há ajustes não aplicados nesta ferramenta.' : ''),
    Buttons: CropButtons,
    handOff: (s) => !s.cropDraft,
  },
}
