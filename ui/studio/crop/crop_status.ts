// The crop editor's words for the action bar and its panel: the draft in native pixels.
import type { WorkImage } from '../document/artwork'
import { frameToPixels, type CropFrame } from '../document/crop_frame'
import type { Studio } from '../document/studio'

export const pct = (v: number) => Math.round(v * 100)

/** The draft in native pixels (the frame-to-pixels rule on the native size). */
export const draftPixels = (f: CropFrame, img: WorkImage) => frameToPixels(f, img.native.w, img.native.h)

/** The action bar's status while the editor is open. */
export function cropEditorStatus(s: Studio): string {
  if (!s.cropDraft || !s.image) return ''
  const p = draftPixels(s.cropDraft, s.image)
  return `Área selecionada: ${p.width} × ${p.height} px · ${pct(s.cropDraft.w)}% × ${pct(s.cropDraft.h)}%`
}
