// The halftone views' choices ("Visualizar", the comparison's right side, "Fundo da visualização"), the backgrounds they are
// drawn on (two of them diagnostics of the print file's alpha), the raster-or-exact decision and the window of the plan painted for the stage.
import { signal } from '@preact/signals'
import { exactOnScreen } from '../../halftone/preview_engine'
import type { PaintWindow } from '../../workers/halftone_protocol'

export type HalftoneViewId = 'resultado' | 'pontos' | 'comparacao'
export const HALFTONE_VIEWS: readonly (readonly [HalftoneViewId, string])[] = [
  ['resultado', 'Resultado'],
  ['pontos', 'Pontos reais'],
  ['comparacao', 'Comparação'],
]

/** Right of the comparison's divider: the result, or the plan's mask (not offered for plans of dots alone). */
export type CompareSide = 'resultado' | 'mascara'
export const COMPARE_SIDES: readonly (readonly [CompareSide, string])[] = [
  ['resultado', 'Resultado'],
  ['mascara', 'Máscara'],
]

export type BackgroundId = 'shirt' | 'checker' | 'black' | 'white' | 'gray' | 'alpha' | 'whitebase'
export const BACKGROUNDS: readonly (readonly [BackgroundId, string])[] = [
  ['shirt', 'Cor da camiseta'],
  ['checker', 'Quadriculado (transparência)'],
  ['black', 'Preto'],
  ['white', 'Branco'],
  ['gray', 'Cinza'],
  ['alpha', 'Máscara alfa (branco = tinta, preto = vazado)'],
  ['whitebase', 'Base branca simulada (não é a do RIP)'],
]

export const BACKGROUND_NOTES: Partial<Record<BackgroundId, string>> = {
  alpha: 'Diagnóstico: branco = tinta, preto = vazado (alfa 0)',
  whitebase: 'Simulação da base branca — não é a previsão da sua impressora',
}

export const DTF_TEST_LABEL = 'Baixar arquivo de teste DTF'
export const DTF_TEST_TIP =
  'PNG de 4 × 2,7 pol a 300 DPI com blocos opacos, pontos com vazados alfa 0, faixas de 25 a 100 % e um furo. Imprima e compare com o que o RIP faz.'
export const DTF_TEST_NAME = 'kolmipro-teste-dtf-alfa.png'

export const halftoneView = signal<HalftoneViewId>('resultado')
export const previewBackground = signal<BackgroundId>('shirt')
export const compareSide = signal<CompareSide>('resultado')

/** Largest zoom of the halftone views, in screen pixels per cm. */
export const HALFTONE_MAX_SCALE = (2 * 600) / 2.54

export const pointsLabel = (dpi: number) => `Pontos em tamanho de impressão, ${dpi} DPI`

const FLAT: Partial<Record<BackgroundId, string>> = { black: '#000000', white: '#ffffff', gray: '#8b9099', alpha: '#000000' }
const CHECKER_A = '#7d8590'
const CHECKER_B = '#9aa1ab'

/** The background's fill: a colour, or the 16 × 16 device-pixel checker. */
export function backgroundFill(ctx: CanvasRenderingContext2D, id: BackgroundId, shirt: string): string | CanvasPattern {
  if (id !== 'checker') return FLAT[id] ?? shirt
  const tile = new OffscreenCanvas(16, 16)
  const t = tile.getContext('2d')!
  t.fillStyle = CHECKER_A
  t.fillRect(0, 0, 16, 16)
  t.fillStyle = CHECKER_B
  t.fillRect(0, 0, 8, 8)
  t.fillRect(8, 8, 8, 8)
  return ctx.createPattern(tile, 'repeat')!
}

/** Every drawn pixel of `image` turned white, keeping its alpha. */
export function silhouette(image: CanvasImageSource & { width: number; height: number }): OffscreenCanvas {
  const c = new OffscreenCanvas(image.width, image.height)
  const g = c.getContext('2d')!
  g.drawImage(image, 0, 0)
  g.globalCompositeOperation = 'source-in'
  g.fillStyle = '#ffffff'
  g.fillRect(0, 0, c.width, c.height)
  return c
}

/** What a background draws of the plan: the plan, its white silhouette, or both (silhouette under). */
export const layersOf = (id: BackgroundId): { silhouette: boolean; plan: boolean } => ({
  silhouette: id === 'alpha' || id === 'whitebase',
  plan: id !== 'alpha',
})

export const RASTER_INTERACTING_CELLS = 90_000

/** Whether the preview raster is drawn instead of the exact dots (s = screen pixels per cm; the
 *  visible area in cm² of the art). */
export function drawsRaster(dotCount: number, cellCm: number, s: number, interacting: boolean, visibleArtCm2: number): boolean {
  if (!exactOnScreen(dotCount, cellCm, s)) return true
  return interacting && visibleArtCm2 / (cellCm * cellCm) > RASTER_INTERACTING_CELLS
}

/** The part of a canvas that the art covers, as the window of the plan to paint there at screen
 *  resolution: `m` maps cm of the stage (the art's top edge at `top`) to canvas pixels, the window
 *  starts and ends on whole canvas pixels. Null when no part of the art is on the canvas. */
export function artWindow(
  m: Readonly<{ a: number; e: number; f: number }>,
  widthCm: number,
  heightCm: number,
  top: number,
  canvasWidth: number,
  canvasHeight: number,
): PaintWindow | null {
  const x0 = Math.max(0, Math.floor(m.e)), y0 = Math.max(0, Math.floor(m.f + top * m.a))
  const x1 = Math.min(canvasWidth, Math.ceil(m.e + widthCm * m.a)), y1 = Math.min(canvasHeight, Math.ceil(m.f + (top + heightCm) * m.a))
  if (x1 <= x0 || y1 <= y0) return null
  return { scale: m.a, offsetX: (x0 - m.e) / m.a, offsetY: (y0 - m.f) / m.a - top, width: x1 - x0, height: y1 - y0 }
}
