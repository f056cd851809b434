// What an export renders when it is not the live preview: settings, crop frame and removal recipe.
// "Confirmed" is the committed artwork; "draft" also takes the open tool's unapplied edits.
import type { HalftoneSettings } from '../../halftone/settings'
import { isEmptyRecipe, printedHeightCm, type CutRecipe, type WorkImage } from '../document/artwork'
import { frameToApply } from '../document/crop_edits'
import { normalizeFrame, type CropFrame } from '../document/crop_frame'
import type { Studio } from '../document/studio'

export type ExportSpec = Readonly<{
  cfg: HalftoneSettings
  frame: CropFrame | null
  recipe: CutRecipe | null
  htApplied: boolean
}>

export function confirmedSpec(s: Studio): ExportSpec {
  const c = s.committed
  const htApplied = c.ht.applied
  const cfg: HalftoneSettings = {
    ...c.ht.cfg,
    shirtColor: s.cfg.shirtColor,
    dpi: s.cfg.dpi,
    ...(htApplied ? {} : { processing: 'original' as const }),
  }
  const recipe = c.cut.applied && !isEmptyRecipe(c.cut.recipe) ? c.cut.recipe : null
  return { cfg, frame: normalizeFrame(c.frame), recipe, htApplied }
}

/** The confirmed ExportSpec with the open tool's edits. */
export function draftSpec(s: Studio): ExportSpec {
  const base = confirmedSpec(s)
  switch (s.stage) {
    case 'recorte':
      return { ...base, frame: frameToApply(s) }
    case 'halftone':
      return { ...base, cfg: s.cfg, htApplied: s.cfg.processing !== 'original' }
    default:
      return base
  }
}

/** Printed height of an ExportSpec: the width times the aspect of its region. */
export const specHeightCm = (spec: ExportSpec, image: WorkImage): number => printedHeightCm(spec.cfg.widthCm, image, spec.frame)
