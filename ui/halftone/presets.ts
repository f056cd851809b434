// The eight presets of the halftone panel. Choosing one merges its values into the settings;
// fields it does not name keep their values. The current preset is recognised from the values.
import type { HalftoneSettings } from './settings'

export type HalftonePresetId =
  | 'dtf-seletivo' | 'preta' | 'branca' | 'colorida' | 'degrade' | 'sombras' | 'mono' | 'completo'

export type HalftonePreset = Readonly<{
  id: HalftonePresetId
  label: string
  description: string
  values: Readonly<Partial<HalftoneSettings>>
}>

const selectiveBase: Partial<HalftoneSettings> = {
  processing: 'selective', followShirt: true, method: 'chroma', protection: 'auto',
  edgeProtection: 'normal', levelBlack: 30, levelGamma: 1.2, levelWhite: 195, transitionOnly: true,
  fadeMm: 6, inkLift: 0.15, cleanup: 'normal', shape: 'circle', lpi: 35, minDotMm: 0.15, angleDeg: 45,
}

const preset = (id: HalftonePresetId, label: string, description: string,
  values: Partial<HalftoneSettings>): HalftonePreset =>
  Object.freeze({ id, label, description, values: Object.freeze(values) })

export const halftonePresets: readonly HalftonePreset[] = Object.freeze([
  preset('dtf-seletivo', 'DTF Colorido — Retícula Seletiva',
    'Arte sólida e, só onde ela some na cor escolhida (a do tecido), pontos que diminuem aos poucos até a camiseta; as outras cores e o miolo da arte ficam sólidos. Ponto de partida recomendado.',
    { ...selectiveBase }),
  preset('preta', 'Camiseta preta — preservar cores',
    'Camiseta preta: o preto da arte vira o próprio tecido; dourados, laranjas e brancos ficam sólidos; só as sombras escuras viram pontos.',
    { ...selectiveBase, shirtColor: '#151517', protection: 'normal', levelWhite: 185 }),
  preset('branca', 'Camiseta branca — preservar cores',
    'Camiseta branca: o branco da arte vira o tecido; cores e pretos ficam; só as luzes quase brancas viram pontos.',
    { ...selectiveBase, shirtColor: '#f3f3f1', protection: 'normal', levelBlack: 40, levelWhite: 200 }),
  preset('colorida', 'Camiseta colorida — remover cor selecionada',
    'Remove a cor da camiseta escolhida (ou a que você pegar com o conta-gotas), com proteção forte das demais cores.',
    { ...selectiveBase, protection: 'strong', levelBlack: 55, levelGamma: 1.1, levelWhite: 185 }),
  preset('degrade', 'Degradê DTF',
    'Transição longa e pontos menores: o sólido some aos poucos em pontos cada vez menores até a transparência.',
    { ...selectiveBase, levelBlack: 25, levelGamma: 1, levelWhite: 235, lpi: 45, minDotMm: 0.12, fadeMm: 20 }),
  preset('sombras', 'Arte colorida com sombras reticuladas',
    'Separação tonal (pela claridade): todas as sombras viram retícula, inclusive as escuras e coloridas.',
    { ...selectiveBase, method: 'luma', protection: 'soft', levelBlack: 40, levelGamma: 1.1, levelWhite: 215,
      cleanup: 'strong', fadeMm: 20 }),
  preset('mono', 'Halftone monocromático',
    'Uma cor só (branca por padrão), pontos de tamanho variável — o halftone clássico.',
    { processing: 'mono', inkColor: '#ffffff', shape: 'circle', lpi: 35, minDotMm: 0.15, detail: 0.35, angleDeg: 45 }),
  preset('completo', 'Halftone completo',
    'Toda a arte vira pontos coloridos, cada um com a cor da imagem.',
    { processing: 'color', shape: 'circle', lpi: 35, minDotMm: 0.15, detail: 0.35, angleDeg: 45 }),
])

export function findHalftonePreset(id: string): HalftonePreset | undefined {
  return halftonePresets.find((p) => p.id === id)
}

/** Merges the preset's values; the same record when nothing changes. */
export function applyHalftonePreset(s: HalftoneSettings, id: HalftonePresetId): HalftoneSettings {
  const p = findHalftonePreset(id)
  if (!p) throw new Error(`applyHalftonePreset: preset desconhecido ${id}`)
  const entries = Object.entries(p.values) as [keyof HalftoneSettings, unknown][]
  if (entries.every(([k, v]) => s[k] === v)) return s
  return Object.freeze({ ...s, ...p.values })
}

/**
 * The preset whose every value equals the settings, preferring the one that names the most
 * values (ties keep the list order); null shows "Personalizado".
 */
export function currentHalftonePreset(s: HalftoneSettings): HalftonePreset | null {
  let best: HalftonePreset | null = null
  let bestCount = -1
  for (const p of halftonePresets) {
    const entries = Object.entries(p.values) as [keyof HalftoneSettings, unknown][]
    if (entries.length > bestCount && entries.every(([k, v]) => s[k] === v)) {
      best = p
      bestCount = entries.length
    }
  }
  return best
}
