// The print size and effective resolution of the artwork as it stands (its crop in force, the
// print width), kept in view in the image panel and, beside "Tamanho", in the action bar's figures:
// a 1200 px logo at 25 cm says 122 DPI before any check is run. A vector file has no pixel limit:
// "vetorial".
import type { WorkImage } from '../document/artwork'
import { printedHeightCm } from '../document/artwork'
import { croppedNativeSize, normalizeFrame, type CropFrame } from '../document/crop_frame'
import { isSvgFile } from '../open_image'
import { sizeCm } from '../export/formats'
import { state } from '../store'

/** Effective DPI of `nativeW` pixels printed `widthCm` wide, rounded to a whole number. */
export const effectiveDpi = (nativeW: number, widthCm: number) => Math.round(nativeW / (widthCm / 2.54))

/** "{D} DPI efetivos" of the region in force printed `widthCm` wide, or "vetorial" for an SVG file. */
export function printResolutionText(image: WorkImage, widthCm: number, crop: CropFrame | null): string {
  if (image.file && isSvgFile(image.file)) return 'vetorial'
  return `${effectiveDpi(croppedNativeSize(normalizeFrame(crop), image.native).w, widthCm)} DPI efetivos`
}

/** "{W} × {H} cm · {D} DPI efetivos" (or "· vetorial"). */
export const printSizeText = (image: WorkImage, widthCm: number, crop: CropFrame | null): string =>
  `${sizeCm(widthCm, printedHeightCm(widthCm, image, normalizeFrame(crop)))} · ${printResolutionText(image, widthCm, crop)}`

export function PrintSizeLine(props: { class?: string }) {
  const s = state.value
  if (!s.image) return null
  return (
    <div class={props.class ?? 'print-size'} title="Tamanho de impressão e resolução efetiva">
      {printSizeText(s.image, s.cfg.widthCm, s.cropInForce)}
    </div>
  )
}
