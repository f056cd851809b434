// The mockup PNG's size, name and texts (the export panel's line and the notice when it is saved).
import { shirtColors } from '../../../halftone/colors'
import { shirtLuminance } from './mockup_model'
import { savedWord } from '../../export/saved_word'

export const MOCKUP_W = 1300
export const MOCKUP_H = Math.round((MOCKUP_W * 1100) / 1000)
export const MOCKUP_FILE = 'halftone-mockup-camiseta.png'

/** The shirt's name for messages: the shirt list's name in lower case, or "branca"/"preta" by luminance. */
export function shirtName(hex: string): string {
  const named = shirtColors.find((c) => c.hex.toLowerCase() === hex.toLowerCase())
  return named ? named.name.toLowerCase() : shirtLuminance(hex) > 0.5 ? 'branca' : 'preta'
}

export const mockupDoneNotice = (w: number, h: number, hex: string) =>
  `Mockup ${savedWord()}: ${w} × ${h} px, camiseta ${shirtName(hex)} (visualização, não é arquivo de impressão).`

/** The export panel's line about the file. */
export const mockupPanelLine = (hex: string, badge: string) =>
  `${MOCKUP_W} px de largura · camiseta ${shirtLuminance(hex) > 0.5 ? 'branca' : 'preta'} · ${badge}.`
