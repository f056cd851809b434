// The four quality levels: one click sets `lpi`, `minDotMm` and `detail` together, and the
// recommended PNG resolution unless the user picked one by hand since the last restore.
import type { HalftoneSettings, PrintDpi } from './settings'

export type QualityLevelId = 'suave' | 'equilibrado' | 'detalhado' | 'alta'

export type QualityLevel = Readonly<{
  id: QualityLevelId
  label: string
  hint: string
  lpi: number
  minDotMm: number
  detail: number
  dpi: PrintDpi
}>

export const qualityLevels: readonly QualityLevel[] = Object.freeze([
  { id: 'suave', label: 'Suave', hint: 'Pontos grandes, estilo retro. Fácil de transferir.', lpi: 25, minDotMm: 0.2, detail: 0.15, dpi: 300 },
  { id: 'equilibrado', label: 'Equilibrado', hint: 'O melhor ponto de partida para camisetas.', lpi: 35, minDotMm: 0.15, detail: 0.35, dpi: 300 },
  { id: 'detalhado', label: 'Detalhado', hint: 'Mais pontos, mais detalhe e tons suaves.', lpi: 50, minDotMm: 0.12, detail: 0.5, dpi: 600 },
  { id: 'alta', label: 'Alta definição', hint: 'Máximo de detalhe. Exporte a 600 DPI.', lpi: 70, minDotMm: 0.1, detail: 0.6, dpi: 600 },
].map((l) => Object.freeze(l as QualityLevel)))

/** Sets the level's three values, and its DPI unless `dpiChosenByHand`. */
export function applyQualityLevel(s: HalftoneSettings, id: QualityLevelId, dpiChosenByHand: boolean): HalftoneSettings {
  const level = qualityLevels.find((l) => l.id === id)
  if (!level) throw new Error(`applyQualityLevel: nível desconhecido ${id}`)
  const dpi = dpiChosenByHand ? s.dpi : level.dpi
  if (s.lpi === level.lpi && s.minDotMm === level.minDotMm && s.detail === level.detail && s.dpi === dpi) return s
  return Object.freeze({ ...s, lpi: level.lpi, minDotMm: level.minDotMm, detail: level.detail, dpi })
}

/** The level whose three values all equal the settings, or null ("Personalizado"). */
export function currentQualityLevel(s: HalftoneSettings): QualityLevel | null {
  return qualityLevels.find((l) => l.lpi === s.lpi && l.minDotMm === s.minDotMm && l.detail === s.detail) ?? null
}
