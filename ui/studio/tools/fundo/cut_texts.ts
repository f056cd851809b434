// The removal tool's texts: tool labels and hints, history labels, notices and the status box lines.
// Pure functions of small facts, so they are checked without a browser.
import type { SelectionDraft } from '../../../cutout/colour_removal'

export type CutTool = 'move' | 'pick' | 'wand' | 'erase' | 'restore'

export const TOOL_TEXTS: Readonly<Record<CutTool, Readonly<{ label: string; hint: string }>>> = {
  move: { label: 'Mover', hint: 'arraste para mover a imagem; role o mouse para dar zoom.' },
  pick: { label: 'Selecionar cor', hint: 'Clique no fundo da imagem para escolher a cor (nada é apagado até “Remover fundo”).' },
  wand: { label: 'Borracha inteligente', hint: 'Clique numa área parecida: ela fica em destaque; “Remover fundo” apaga, “Limpar seleção” descarta.' },
  erase: { label: 'Apagar', hint: 'Pinte sobre o que deve SAIR da imagem.' },
  restore: { label: 'Restaurar', hint: 'Pinte sobre o que foi apagado sem querer: volta o original.' },
}

export const toolLine = (t: CutTool): string => `${TOOL_TEXTS[t].label}: ${TOOL_TEXTS[t].hint}`

export const NOTICES = {
  transparentPoint: 'Esse ponto já é transparente ou fica fora da imagem: escolha outro.',
  restored: 'Imagem original restaurada. Dá para desfazer.',
  applied: 'Fundo removido em uso: o halftone e o mockup passam a usar a imagem sem fundo.',
  unapplied: 'O halftone voltou a usar a imagem original (o recorte continua guardado).',
  cleared: 'Seleção cancelada: nada foi removido.',
  sourceNotReady: 'A imagem melhorada ainda está sendo preparada: tente de novo em instantes.',
  paintNotReady: 'A imagem melhorada ainda está sendo preparada: pinte de novo em instantes.',
  noBorder: 'Não deu para identificar o fundo com segurança (a borda da imagem não tem uma cor dominante). Use “Selecionar cor” e clique no fundo.',
  enhanceFailed: 'Não foi possível melhorar a imagem.',
  enhanceCancelled: 'Melhoria cancelada: a imagem continua sem ela.',
} as const

export const pickedNotice = (hex: string, source: SelectionDraft['source']): string =>
  source === 'pick'
    ? `Cor ${hex} selecionada. Nada foi removido: a área em destaque mostra o que sairia. Clique em outra cor para somar, ou em “Remover fundo”.`
    : `Região selecionada (${hex}), em destaque. “Remover fundo” apaga; “Limpar seleção” descarta.`

export const detectedNotice = (hex: string, confidence: number, tolerance: number): string =>
  `Fundo provável: ${hex} (${Math.round(confidence * 100)}% da borda), tolerância sugerida ${tolerance}%. Confira a área em destaque; nada foi removido ainda.`

/** The history label of turning drafts into removals. */
export function draftsLabel(drafts: readonly SelectionDraft[]): string {
  if (drafts.every((d) => d.source === 'wand')) return 'Borracha inteligente'
  return drafts.length === 1 ? `Remover a cor ${drafts[0].hex}` : `Remover ${drafts.length} cores selecionadas`
}

export const draftsDoneNotice = (label: string): string => `${label}: feito. Dá para desfazer; ajuste a tolerância para refinar esta remoção.`

export const HISTORY_LABELS = {
  restore: 'Restaurar original',
  discard: 'Descartar ajustes não confirmados',
  adjust: (hex: string) => `Ajustar a remoção da cor ${hex}`,
  refine: 'Refinar bordas',
  refineDefault: 'Refinamento padrão',
  enhance: 'Melhorar imagem',
  enhanceOff: 'Usar a imagem sem melhoria',
  enhanceCancel: 'Cancelar a melhoria',
  resume: 'Retomar os ajustes não aplicados',
  erase: 'Apagar com o pincel',
  restoreBrush: 'Restaurar com o pincel',
} as const

/** The swatch title of a draft. */
export function draftTitle(d: SelectionDraft, active: boolean): string {
  const n = parseInt(d.hex.slice(1), 16)
  const rgb = [(n >> 16) & 255, (n >> 8) & 255, n & 255].join(', ')
  const points = d.seeds.length > 1 ? ` · ${d.seeds.length} pontos` : ''
  return `RGB ${rgb} · ${d.source === 'wand' ? 'região (borracha inteligente)' : 'conta-gotas'}${points}${active ? ' · ativa' : ''}`
}

export type StatusFacts = Readonly<{
  cuts: boolean // the recipe has operations or strokes
  enhanced: boolean
  share: number
  hasCut: boolean // the recipe is not empty
  inUse: boolean
  declined: boolean
  pending: boolean
}>

/** The status box's lines: the summary, the use line, and the use button's label (null: none). */
export function statusLines(f: StatusFacts): { summary: string; use: string | null; button: string | null } {
  const summary = f.cuts
    ? `Fundo removido · ${f.share}% da imagem saiu${f.enhanced ? ' · melhorada' : ''}`
    : f.enhanced
      ? 'Imagem melhorada (sem remoção de fundo)'
      : 'Imagem original (sem remoção de fundo)'
  if (!f.hasCut) return { summary, use: null, button: null }
  if (f.inUse) return { summary, use: f.cuts ? 'Fundo removido em uso' : 'Imagem melhorada em uso', button: 'Usar a imagem original' }
  if (f.declined) return { summary, use: 'Usando a imagem original.', button: f.cuts ? 'Usar o fundo removido' : 'Usar a imagem melhorada' }
  const use = f.pending ? 'Ainda não aplicado ao trabalho: use “Aplicar ao trabalho”, abaixo da imagem.' : 'Remoção ainda não aplicada ao trabalho.'
  return { summary, use, button: null }
}

export type AutomaticFacts = Readonly<
  | { kind: 'idle' }
  | { kind: 'loading'; phase: 'download' | 'verify' | 'init'; loaded: number; total: number }
  | { kind: 'running'; detail?: string }
  | { kind: 'error'; message: string }
>

const wholeMb = (bytes: number) => `${Math.round(bytes / 1048576)} MB`

/** The automatic method's progress line and bar value (null: a pulsing bar), or null when idle. */
export function progressOf(s: AutomaticFacts, refining: boolean): { text: string; value: number | null } | null {
  if (refining) return { text: 'Refinando cabelos e bordas…', value: null }
  if (s.kind === 'running') return { text: s.detail || 'Analisando a imagem…', value: null }
  if (s.kind !== 'loading') return null
  if (s.phase === 'verify') return { text: 'Conferindo o arquivo do modelo…', value: null }
  if (s.phase === 'init') return { text: 'Preparando a IA…', value: null }
  const p = s.total > 0 ? Math.round((100 * s.loaded) / s.total) : 0
  return { text: `Baixando o modelo de IA… ${wholeMb(s.loaded)} de ${wholeMb(s.total)} (${p}%)`, value: Math.max(2, p) }
}

export type DiagnosticsFacts = Readonly<{ backend: string; threads: number; ms: number; engine: string; passes: number }>

/** "Última análise: …" after an AI run, "Última remoção: …" after the colour shortcut. */
export function diagnosticsLine(d: DiagnosticsFacts): string {
  if (d.backend === 'cor') return 'Última remoção: fundo uniforme, pela cor (sem IA).'
  const engine = d.engine === 'portrait' ? 'pessoas e cabelos' : d.engine === 'light' ? 'econômico' : 'objetos e produtos'
  const backend = d.backend === 'webgpu' ? 'placa de vídeo' : `processador (${d.threads} ${d.threads === 1 ? 'thread' : 'threads'})`
  const time = d.ms === 0 ? ' · análise já feita antes' : ` · ${(Math.round(d.ms / 100) / 10).toFixed(1).replace('.', ',')} s`
  return `Última análise: ${engine} · ${backend}${time}${d.passes === 2 ? ' · 2 análises (fundo escuro)' : ''}.`
}

export const AFTER_ANALYSIS_HINT =
  'Confira o resultado; corrija com Apagar e Restaurar e use “Aplicar ao trabalho”, abaixo da imagem. Não ficou bom? Troque o tipo de imagem e analise de novo.'
export const PRIVATE_NOTE = ' A imagem nunca sai do seu computador.'

export const ENHANCING_TEXT = 'Melhorando… (o editor continua livre)'

/** "Sobre a IA": the models the automatic removal runs, each with the licence of its weights. */
export const licenceLine = (models: readonly Readonly<{ label: string; license: string }>[]): string =>
  models.length ? `Modelos de IA: ${models.map((m) => `${m.label} (licença ${m.license})`).join(', ')}.` : ''
