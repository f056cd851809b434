// Changes of the print's placement from the stage and the panel: clamped into their limits, with the
// panel's limit message (3.5 s) and the short message on the art during a drag or keyboard move (1.8 s).
import { signal } from '@preact/signals'
import { placement, realSize } from './mockup_state'
import { clampPlacement, limitsHit, MAX_PRINT_CM, MIN_SCALE, type MockupCalib, type MockupPlacement } from './placement'

export const SIZE_LIMIT_MESSAGE = `O mockup mostra estampas de até ${MAX_PRINT_CM} cm de largura.`
export const POSITION_LIMIT_MESSAGE = 'A estampa não sai da imagem da camiseta.'
export const ART_MIN_MESSAGE = 'Tamanho mínimo da estampa'
export const ART_MAX_MESSAGE = `Tamanho máximo do mockup (${MAX_PRINT_CM} cm)`
export const ART_POSITION_MESSAGE = 'A estampa não sai da imagem da camiseta'

export const limitMessage = signal<string | null>(null)
export const artMessage = signal<string | null>(null)

let limitTimer: ReturnType<typeof setTimeout> | undefined
let artTimer: ReturnType<typeof setTimeout> | undefined

function flash(target: typeof limitMessage, text: string, ms: number, timer: 'limit' | 'art') {
  target.value = text
  const clear = () => (target.value = null)
  if (timer === 'limit') {
    clearTimeout(limitTimer)
    limitTimer = setTimeout(clear, ms)
  } else {
    clearTimeout(artTimer)
    artTimer = setTimeout(clear, ms)
  }
}

/** Sets the placement asked for, clamped; `manualSize` ends the real-size mode; `onArt` shows the
 *  short message on the art (drags and keys) besides the panel's. */
export function changePlacement(asked: MockupPlacement, c: MockupCalib, aspect: number, o: { manualSize?: boolean; onArt?: boolean } = {}): void {
  const hit = limitsHit(asked, c, aspect)
  placement.value = clampPlacement(asked, c, aspect)
  if (o.manualSize) realSize.value = false
  if (hit.size) {
    flash(limitMessage, SIZE_LIMIT_MESSAGE, 3500, 'limit')
    if (o.onArt) flash(artMessage, asked.scale < MIN_SCALE ? ART_MIN_MESSAGE : ART_MAX_MESSAGE, 1800, 'art')
  } else if (hit.x || hit.y) {
    flash(limitMessage, POSITION_LIMIT_MESSAGE, 3500, 'limit')
    if (o.onArt) flash(artMessage, ART_POSITION_MESSAGE, 1800, 'art')
  }
}
