// The tutorial's steps and the first-visit tips: what each step points at, the tool it opens and its
// texts.
import type { ToolId } from '../tools/tool_record'

export type TourStep = Readonly<{ target: string; tool?: ToolId; title: string; text: string }>

export const TOUR_STEPS: readonly TourStep[] = [
  {
    target: 'upload',
    tool: 'imagem',
    title: 'Envie sua imagem',
    text: 'Envie sua arte para começar. A imagem original é preservada: nada do que você fizer a altera.',
  },
  {
    target: 'tools',
    title: 'Escolha uma ferramenta',
    text: 'Remover fundo, recortar, halftone, vetorizar (e editar o vetor ali mesmo) ou mockup: abra qualquer uma, na ordem que quiser. Nenhuma é obrigatória.',
  },
  {
    target: 'edit',
    tool: 'fundo',
    title: 'Ajuste e confira',
    text: 'Cada ferramenta mostra só os controles dela. Mexer nos controles muda a prévia; o trabalho só muda quando você aplica.',
  },
  {
    target: 'decide',
    tool: 'fundo',
    title: 'Aplique quando estiver bom',
    text: 'Aplicar grava a alteração no trabalho. Se trocar de ferramenta sem aplicar, o estúdio pergunta: nada é aplicado nem descartado sem você decidir.',
  },
  {
    target: 'preview',
    tool: 'fundo',
    title: 'Confira o resultado',
    text: 'Confira sua imagem aqui: aproxime o zoom, mova e compare o resultado.',
  },
  {
    target: 'finish',
    title: 'Exporte quando quiser',
    text: 'O botão Exportar fica sempre no topo: escolha o formato (PNG, SVG…) e exporte a qualquer momento, de qualquer ferramenta.',
  },
]

/** The element each step points at (the first one found on the page). */
export const STEP_TARGETS: Readonly<Record<string, readonly string[]>> = {
  upload: ['.image-panel .primary', '.empty-viewer .primary', '.needs-image .primary'],
  tools: ['.tool-rail'],
  edit: ['.panel'],
  decide: ['.action-buttons', '.action-bar'],
  preview: ['.stage', '.empty-viewer'],
  finish: ['.export-button'],
}

/** The tip shown at the top of a tool's panel the first time it is ever opened. */
export const FIRST_VISIT_TIPS: Readonly<Partial<Record<ToolId, string>>> = {
  fundo: 'Se a remoção apagar algum detalhe, use Restaurar e pinte sobre ele.',
  recorte: 'Arraste as alças para selecionar a área que deseja manter.',
  halftone: 'Comece pelo ajuste recomendado. As opções avançadas são opcionais.',
}
