// Which of the halftone panel's controls a settings record shows: the modes use different fields,
// and a control for a field the mode ignores would change nothing.
import type { HalftoneSettings } from '../../../halftone/settings'

export type PanelShows = Readonly<{
  colourCard: boolean // "Cor que vira pontos" / "Cor a remover", "Tolerância da cor"
  reach: boolean // "Alcance dos pontos"
  blackCard: boolean
  inkSwatches: boolean
  imageColourCaption: boolean
  restoreOriginal: boolean
  separation: boolean // "Como separar", "Proteção de detalhes", "Níveis da máscara"
  colourProtection: boolean
  selectiveOnly: boolean // transition-only, ink lift, clean-up
  tones: boolean
  sharpness: boolean
  saturation: boolean
  printCard: boolean
}>

export function panelShows(s: HalftoneSettings): PanelShows {
  const p = s.processing
  const separates = p === 'selective' || p === 'remove'
  const screens = p === 'mono' || p === 'color'
  return {
    colourCard: separates,
    reach: p === 'selective',
    blackCard: p === 'black',
    inkSwatches: p === 'mono',
    imageColourCaption: p === 'color',
    restoreOriginal: p !== 'original',
    separation: separates,
    colourProtection: separates && s.method === 'chroma',
    selectiveOnly: p === 'selective',
    tones: screens || (p === 'selective' && !s.transitionOnly),
    sharpness: screens,
    saturation: p === 'color',
    printCard: p !== 'original' && p !== 'remove',
  }
}
