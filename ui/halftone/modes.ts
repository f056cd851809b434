// The six processing modes, in the order the panel lists them.
import type { HalftoneProcessing } from './settings'

export type ProcessingMode = Readonly<{ id: HalftoneProcessing; label: string; hint: string }>

export const processingModes: readonly ProcessingMode[] = Object.freeze([
  { id: 'selective', label: 'Halftone seletivo', hint: 'Arte sólida e pontos só na borda onde ela some na cor escolhida (a do tecido). Recomendado para DTF colorido.' },
  { id: 'black', label: 'Halftone só no preto', hint: 'Só o preto (e tons muito próximos) vira pontos com transparência entre eles. Vermelho, azul, roxo, amarelo e as demais cores ficam como estão.' },
  { id: 'original', label: 'Original preservado', hint: 'Nada é removido nem reticulado: o arquivo original, com a transparência que ele já tem. Serve de referência.' },
  { id: 'remove', label: 'Remover cor do tecido', hint: 'Corta a cor escolhida (sem pontos): o que é igual à cor do tecido vira transparente; o resto fica como está.' },
  { id: 'mono', label: 'Halftone monocromático', hint: 'Toda a imagem vira pontos de UMA cor (branco, preto, vermelho…), com o tamanho do ponto seguindo o tom.' },
  { id: 'color', label: 'Halftone colorido completo', hint: 'Toda a imagem vira pontos, cada um com a cor da imagem.' },
].map((m) => Object.freeze(m as ProcessingMode)))

export const recommendedModeBadge = 'recomendado'
