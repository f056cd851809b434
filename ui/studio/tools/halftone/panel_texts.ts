// The halftone panel's words: mode labels and hints, the lines each control shows for its value,
// captions that depend on the settings, and the warnings. Pure: the components only place them.
import { contrastRatio, relativeLuminance } from '../../../halftone/colors'
import { currentHalftonePreset } from '../../../halftone/presets'
import { currentQualityLevel } from '../../../halftone/quality'
import type { HalftoneProcessing, HalftoneSettings } from '../../../halftone/settings'
import { formatDecimal, formatFixed } from '../../format'

export type ModeText = Readonly<{ id: HalftoneProcessing; label: string; hint: string }>

/** In the order of the mode list; "selective" carries the badge "recomendado". */
export const MODES: readonly ModeText[] = [
  { id: 'selective', label: 'Halftone seletivo', hint: 'Arte sólida e pontos só na borda onde ela some na cor escolhida (a do tecido). Recomendado para DTF colorido.' },
  { id: 'black', label: 'Halftone só no preto', hint: 'Só o preto (e tons muito próximos) vira pontos com transparência entre eles. Vermelho, azul, roxo, amarelo e as demais cores ficam como estão.' },
  { id: 'original', label: 'Original preservado', hint: 'Nada é removido nem reticulado: o arquivo original, com a transparência que ele já tem. Serve de referência.' },
  { id: 'remove', label: 'Remover cor do tecido', hint: 'Corta a cor escolhida (sem pontos): o que é igual à cor do tecido vira transparente; o resto fica como está.' },
  { id: 'mono', label: 'Halftone monocromático', hint: 'Toda a imagem vira pontos de UMA cor (branco, preto, vermelho…), com o tamanho do ponto seguindo o tom.' },
  { id: 'color', label: 'Halftone colorido completo', hint: 'Toda a imagem vira pontos, cada um com a cor da imagem.' },
]

export const modeText = (id: HalftoneProcessing): ModeText => MODES.find((m) => m.id === id)!

export const PRESET_CUSTOM = 'Personalizado: você mudou algum ajuste de um preset. Escolha um preset para voltar a um ponto de partida.'
export const QUALITY_CUSTOM = 'Personalizado: você ajustou a linhatura, o ponto mínimo ou a nitidez.'

/** The panel's opening line, with the cell pitch of the screen ruling. */
export const introLine = (lpi: number) =>
  `Escolha como processar e o tamanho da arte. A prévia se atualiza na hora (${formatFixed(25.4 / lpi, 2)} mm entre pontos); o halftone só entra no trabalho quando você aplica.`

/** The notice of the two modes without dots, or null for the others. */
export function noDotsNotice(p: HalftoneProcessing): Readonly<{ title: string; text: string }> | null {
  if (p !== 'remove' && p !== 'original') return null
  return {
    title: `Modo atual: ${modeText(p).label} — sem pontos`,
    text:
      p === 'remove'
        ? 'Isto não é halftone: só corta a cor do tecido. O que for parecido com ela some de uma vez e o resto fica como está, então sombras e detalhes escuros se perdem. Qualidade e linhatura não mudam nada neste modo.'
        : 'Mostra a arte original, sem remover nem reticular. Qualidade e linhatura não mudam nada neste modo.',
  }
}

export const presetCaption = (s: HalftoneSettings) => currentHalftonePreset(s)?.description ?? PRESET_CUSTOM
export const qualityCaption = (s: HalftoneSettings) => currentQualityLevel(s)?.hint ?? QUALITY_CUSTOM

/** "Fundo da imagem": the colour removed, or why nothing was. */
export const backgroundRemovalLine = (b: Readonly<{ removed: boolean; color: string | null; reason: string }>) =>
  b.removed ? `Fundo ${b.color} removido.` : b.reason

/** "Pontos em #000000 (tecido de referência)" / "Removendo #c9202b (escolhida)". */
export const removalInfo = (p: HalftoneProcessing, color: string, following: boolean) =>
  `${p === 'remove' ? 'Removendo' : 'Pontos em'} ${color.toLowerCase()} ${following ? '(tecido de referência)' : '(escolhida)'}`

const percent = (v: number, decimals = 0) => `${formatFixed(v, decimals)}%`

/** How each slider shows its value. */
export const valueText = {
  colorTolerance: (levelBlack: number) => percent((levelBlack / 255) * 100, 1),
  fade: (mm: number) => (mm >= 20 ? 'sem limite' : `${formatDecimal(mm, 1)} mm`),
  inkLift: (v: number) => (v === 0 ? 'Original' : percent(v * 100)),
  lpi: (v: number) => `${formatDecimal(v, 0)} LPI`,
  percentOf1: (v: number) => percent(v * 100),
  times100: (v: number) => formatDecimal(v * 100, 0),
  plain: (v: number, decimals = 2) => formatDecimal(v, decimals),
  degrees: (v: number) => `${formatDecimal(v, 1)}°`,
  mm: (v: number) => `${formatDecimal(v, 2)} mm`,
  percent: (v: number) => percent(v),
}

/** The caption of "Pontos maiores nas áreas": the resolved side when automatic. */
export const bigDotsCaption = (mode: HalftoneSettings['bigDotsMode'], resolved: 'dark' | 'light') =>
  mode === 'auto'
    ? `Automático: pontos maiores nas áreas ${resolved === 'dark' ? 'escuras' : 'claras'}, para a imagem aparecer certa nesta camiseta.`
    : 'Inverta se a imagem parecer em negativo.'

/** "Largura da arte (cm)": an empty or invalid entry becomes 3; the field's range is 3–100. */
export function widthFromEntry(text: string): number {
  const v = Number(text.trim().replace(',', '.'))
  if (!text.trim() || !Number.isFinite(v)) return 3
  return Math.min(100, Math.max(3, v))
}

export const INK_CONTRAST_WARNING = 'Os pontos têm quase a mesma cor da camiseta: quase não aparecem. Troque a cor dos pontos ou da camiseta.'
export const MIN_DOT_WARNING =
  'Pontos menores que cerca de 0,10 mm podem não transferir do filme para o tecido. O limite adequado depende da impressora, do filme, da tinta, do pó e do RIP: valide num teste real.'
export const MEASURED_CAVEAT =
  'Os valores são medidos na imagem analisada, não numa impressão. DPI nominal não garante qualidade; pontos pequenos podem falhar na transferência; o RIP pode gerar base branca sob as regiões coloridas e isso muda a aparência das transições. Faça um teste real antes de produzir.'

export const inkContrastWarning = (ink: string, shirt: string) => (contrastRatio(ink, shirt) < 1.6 ? INK_CONTRAST_WARNING : null)

export const minDotWarning = (s: HalftoneSettings) =>
  s.processing !== 'original' && s.processing !== 'remove' && s.minDotMm < 0.1 ? MIN_DOT_WARNING : null

/** The plan's pixel statistics: every visible pixel of the art is removed, screened or solid. */
export type PlanStats = Readonly<{ pixels: number; removed: number; transition: number; solid: number; edges: number }>

/** When a separation keeps (solid + transition) under 1.5 % of the art: the shirt's colour ate it. */
export function nearlyNothingLeft(p: HalftoneProcessing, stats: PlanStats | null, mockupShirt: string): string | null {
  if ((p !== 'selective' && p !== 'remove') || !stats || stats.pixels <= 0) return null
  if ((stats.solid + stats.transition) / stats.pixels >= 0.015) return null
  const shirt = relativeLuminance(mockupShirt) > 0.5 ? 'branca' : 'preta'
  return `Quase nada da arte ficou: ela tem a cor da camiseta ${shirt}, que a separação remove de propósito (o tecido aparece no lugar). Escolha a outra camiseta ou use “Mais opções” para mudar a cor removida ou o modo.`
}
