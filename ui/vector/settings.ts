// The Vetorizar tool's settings record: kinds, qualities, the advanced overrides with their ranges,
// the restore rules for stored settings, the settings key that marks a kept result as outdated, and
// the check of a stored result. Pure data and functions; the plan itself is built by the engine.
import type { VectoriseResult } from '../workers/vectorise_protocol'

export type VectoriseKind = 'auto' | 'logo' | 'illustration' | 'detailed' | 'photo'
export type VectoriseQuality = 'fast' | 'balanced' | 'detailed'
export type Layering = 'stacked' | 'cutout'
export type StrokeLevel = 0 | 1 | 2

export type VectoriseAdvanced = Readonly<{
  maxColors?: number // 1..256
  speckle?: number // 1..30 px
  smoothing?: number // 0..3 px, steps of 0.25
  corners?: number // 20..150 degrees, steps of 5
  layering?: Layering
}>

export type VectoriseMono = Readonly<{ color: string; part?: 'fill' }>

export type VectoriseSettings = Readonly<{
  kind: VectoriseKind
  quality: VectoriseQuality
  advanced: VectoriseAdvanced
  mono?: VectoriseMono
  smooth?: StrokeLevel
}>

export const defaultVectoriseSettings: VectoriseSettings = { kind: 'auto', quality: 'balanced', advanced: {} }

export const KINDS: readonly Readonly<{ id: VectoriseKind; label: string; hint: string }>[] = [
  { id: 'auto', label: 'Automático (recomendado)', hint: 'Escolhe pelo que a imagem tem: cores chapadas, tons ou texturas.' },
  { id: 'logo', label: 'Logotipos e letras', hint: 'Poucas cores, contornos definidos e cantos preservados. Arquivo compacto.' },
  { id: 'illustration', label: 'Ilustração colorida', hint: 'Estampas, mascotes e emblemas com várias cores e tons.' },
  { id: 'detailed', label: 'Mais detalhes', hint: 'Guarda formas pequenas e mais tons. O SVG fica maior e mais complexo.' },
  { id: 'photo', label: 'Fotografia (experimental)', hint: 'Fica estilizada: perde textura e simplifica degradês. O SVG pode ficar pesado.' },
]

export const QUALITIES: readonly Readonly<{ id: VectoriseQuality; label: string; hint: string }>[] = [
  { id: 'fast', label: 'Rápida', hint: 'Resolução menor: mais rápida, menos detalhe.' },
  { id: 'balanced', label: 'Equilibrada', hint: 'O ponto de partida recomendado.' },
  { id: 'detailed', label: 'Mais detalhes', hint: 'Resolução maior e menos simplificação: mais lenta, SVG maior.' },
]

/** The slider ranges of "Ajustes avançados": [min, max, step]; a restored override is clamped and
 *  snapped to them. */
export const ADVANCED_RANGES = {
  maxColors: [1, 256, 1],
  speckle: [1, 30, 1],
  smoothing: [0, 3, 0.25],
  corners: [20, 150, 5],
} as const

/** The stroke level in effect: 1 in single colour, else 0, unless chosen. */
export const strokeLevel = (s: VectoriseSettings): StrokeLevel => s.smooth ?? (s.mono ? 1 : 0)

function clampToRange(v: unknown, [min, max, step]: readonly [number, number, number]): number | undefined {
  if (typeof v !== 'number' || !Number.isFinite(v)) return undefined
  const snapped = min + Math.round((Math.min(max, Math.max(min, v)) - min) / step) * step
  return Math.min(max, snapped)
}

function restoreAdvanced(v: unknown): VectoriseAdvanced {
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return {}
  const a = v as Record<string, unknown>
  const out: { -readonly [K in keyof VectoriseAdvanced]: VectoriseAdvanced[K] } = {}
  for (const key of ['maxColors', 'speckle', 'smoothing', 'corners'] as const) {
    const n = clampToRange(a[key], ADVANCED_RANGES[key])
    if (n !== undefined) out[key] = n
  }
  if (a.layering === 'stacked' || a.layering === 'cutout') out.layering = a.layering
  return out
}

/** Settings read back from storage: unknown kinds and qualities fall back to the defaults, overrides
 *  are clamped to the sliders' ranges (a NaN is dropped), a mono colour must be "#rrggbb". */
export function restoreVectoriseSettings(stored: unknown): VectoriseSettings {
  if (typeof stored !== 'object' || stored === null) return defaultVectoriseSettings
  const r = stored as Record<string, unknown>
  const kind = KINDS.some((k) => k.id === r.kind) ? (r.kind as VectoriseKind) : 'auto'
  const quality = QUALITIES.some((q) => q.id === r.quality) ? (r.quality as VectoriseQuality) : 'balanced'
  const settings: { -readonly [K in keyof VectoriseSettings]: VectoriseSettings[K] } = { kind, quality, advanced: restoreAdvanced(r.advanced) }
  const mono = r.mono as Record<string, unknown> | undefined
  if (mono && typeof mono.color === 'string' && /^#[0-9a-f]{6}$/i.test(mono.color))
    settings.mono = mono.part === 'fill' ? { color: mono.color, part: 'fill' } : { color: mono.color }
  if (r.smooth === 0 || r.smooth === 1 || r.smooth === 2) settings.smooth = r.smooth
  return settings
}

/** Which image a run reads when a crop is applied: the edited art or the whole original; null until chosen. */
export type VectoriseSourcePick = 'current' | 'original' | null

/** What a tab keeps of the Vetorizar tool: its settings and its source choice. */
export type VectoriseChoice = Readonly<{ settings: VectoriseSettings; source: VectoriseSourcePick }>

export const defaultVectoriseChoice: VectoriseChoice = { settings: defaultVectoriseSettings, source: null }

/** A tab's stored choice: the settings through their restore rules, an unknown source as not chosen. */
export function restoreVectoriseChoice(stored: unknown): VectoriseChoice {
  if (typeof stored !== 'object' || stored === null) return defaultVectoriseChoice
  const r = stored as Record<string, unknown>
  const source = r.source === 'current' || r.source === 'original' ? r.source : null
  return { settings: restoreVectoriseSettings(r.settings), source }
}

/** The key of the settings a result was made with: any override, the layering, the mono colour
 *  (whatever its letter case), the mono part or the stroke level changes it. */
export function settingsKey(s: VectoriseSettings): string {
  const a = s.advanced
  return JSON.stringify([
    s.kind,
    s.quality,
    a.maxColors ?? 0,
    a.speckle ?? -1,
    a.smoothing ?? -1,
    a.corners ?? -1,
    a.layering ?? 'stacked',
    s.mono ? `${s.mono.color.toLowerCase()}|${s.mono.part ?? 'all'}` : 0,
    strokeLevel(s),
  ])
}

const MAX_SVG_CHARS = 31_457_280

/** A stored result is kept only with a non-empty SVG of at most 30 MiB and finite statistics. */
export function isRestorableResult(r: unknown): r is VectoriseResult {
  if (typeof r !== 'object' || r === null) return false
  const { svg, stats } = r as { svg?: unknown; stats?: Record<string, unknown> }
  if (typeof svg !== 'string' || svg.length === 0 || svg.length > MAX_SVG_CHARS || typeof stats !== 'object' || stats === null) return false
  return ['paths', 'colors', 'commands', 'bytes', 'viewWidth', 'viewHeight', 'traceMs', 'totalMs'].every(
    (k) => typeof stats[k] === 'number' && Number.isFinite(stats[k]),
  )
}

/** The settings record the engine's plan builder reads (JSON text). */
export const settingsJson = (s: VectoriseSettings): string => JSON.stringify({ ...s, smooth: strokeLevel(s) })
