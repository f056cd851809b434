// What the removal tool's stage shows: the view ("Resultado", "Original", "Comparar", "Máscara",
// "Sobre a camiseta", or the enhancement's "Original × Melhorada") and the preview background. The
// panel, the stage and the viewer header's switch choose it; the stage draws it.
import { computed, signal } from '@preact/signals'

export type CutView = 'result' | 'original' | 'compare' | 'mask' | 'shirt' | 'enhanced'

/** The views offered by the stage's select; "Original × Melhorada" joins it while it is shown. */
export const CUT_VIEWS: readonly Readonly<{ id: CutView; label: string }>[] = [
  { id: 'result', label: 'Resultado' },
  { id: 'original', label: 'Original' },
  { id: 'compare', label: 'Comparar' },
  { id: 'mask', label: 'Máscara' },
  { id: 'shirt', label: 'Sobre a camiseta' },
]
export const ENHANCED_VIEW = Object.freeze({ id: 'enhanced' as const, label: 'Original × Melhorada' })

export const CUT_BACKGROUNDS: readonly Readonly<{ id: string; label: string }>[] = [
  { id: 'checker', label: 'Quadriculado (transparência)' },
  { id: '#ffffff', label: 'Branco' },
  { id: '#000000', label: 'Preto' },
  { id: '#8b9099', label: 'Cinza' },
]

const view = signal<CutView>('result')
const background = signal('checker')

export const cutView = computed(() => view.value)
export const cutBackground = computed(() => background.value)

export function setCutView(v: CutView): void {
  view.value = v
}

export function setCutBackground(colour: string): void {
  background.value = colour
}

/** The stage shows one of its side-by-side comparisons. */
export const comparing = computed(() => view.value === 'compare' || view.value === 'enhanced')

/** The header's "Comparar" (true) and "Arte" (false): "Arte" returns from a comparison or the shirt to
 *  "Resultado" and leaves the other views as they are. */
export function showComparison(on: boolean): void {
  if (on) view.value = 'compare'
  else if (view.value === 'compare' || view.value === 'enhanced' || view.value === 'shirt') view.value = 'result'
}
