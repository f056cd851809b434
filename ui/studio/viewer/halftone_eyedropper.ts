// The halftone's eyedropper ("Conta-gotas"): whether it is on, the colour of the working image under a
// point of the art, and a pick, which makes that colour the removal colour. Turning it on shows the
// comparison, where the original is beside the result. Only this module assigns its state.
import { computed, signal } from '@preact/signals'
import { rgbHex } from '../../halftone/colors'
import { pickRemovalColor } from '../../halftone/settings'
import { notify, setLiveSettings, state } from '../store'
import { halftoneView } from './halftone_backgrounds'

export const EYEDROPPER_LABEL = 'Conta-gotas'
export const EYEDROPPER_BANNER = 'Clique na imagem para escolher a cor a remover'
export const EYEDROPPER_MISS = 'Esse ponto é transparente ou fica fora da arte: escolha outro.'
export const pickedNotice = (hex: string) => `Cor a remover: ${hex}. Ajuste a tolerância para incluir tons parecidos.`

const on = signal(false)
export const halftoneEyedropper = computed(() => on.value)

export function startHalftoneEyedropper(): void {
  halftoneView.value = 'comparacao'
  on.value = true
}

export function stopHalftoneEyedropper(): void {
  on.value = false
}

type Pixels = Readonly<{ width: number; height: number; data: ArrayLike<number> }>

/** The colour of `image` (the art, `widthCm` × `heightCm`) under the point (cm from the art's top
 *  left) as "#rrggbb", or null outside the art or on a fully transparent pixel. */
export function colourAt(image: Pixels, widthCm: number, heightCm: number, x: number, y: number): string | null {
  if (!(x >= 0 && y >= 0 && x < widthCm && y < heightCm)) return null
  const px = Math.min(image.width - 1, Math.floor((x / widthCm) * image.width))
  const py = Math.min(image.height - 1, Math.floor((y / heightCm) * image.height))
  const i = (py * image.width + px) * 4
  return image.data[i + 3] === 0 ? null : rgbHex(image.data[i]!, image.data[i + 1]!, image.data[i + 2]!)
}

/** A click on the art: the colour becomes the removal colour and the eyedropper turns off; a
 *  transparent point or one outside the art leaves it on with a notice. */
export function pickHalftoneColour(hex: string | null): void {
  if (!hex) {
    notify(EYEDROPPER_MISS)
    return
  }
  setLiveSettings(pickRemovalColor(state.value.cfg, hex))
  on.value = false
  notify(pickedNotice(hex))
}
