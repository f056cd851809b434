// What an export renders when it is not the live preview: settings, crop frame and removal recipe.
// "Confirmed" is the committed artwork; a draft also takes the open tool's unapplied edits (the
// tool's `draftExport`).
import type { HalftoneSettings } from '../../halftone/settings'
import { printedHeightCm, type WorkImage } from '../document/artwork'
import { committedFrame } from '../document/crop_edits'
import { normalizeFrame, type CropFrame } from '../document/crop_frame'
import { committedHalftone } from '../document/stage_edits'
import type { Studio } from '../document/studio'
import { cutRecord, isEmptyRecipe, type CutRecipe } from '../tools/fundo_record'
import { recordOf } from '../tools/tool_record'

export type ExportSpec = Readonly<{
  cfg: HalftoneSettings
  frame: CropFrame | null
  recipe: CutRecipe | null
  htApplied: boolean
}>

export type RunResult =
  | Readonly<{ kind: 'saved'; notice: string }>
  | Readonly<{ kind: 'not-saved' }> // cancelled in the save dialog, or the writer already reported its failure
  | Readonly<{ kind: 'failed'; message: string }>

export function confirmedSpec(s: Studio): ExportSpec {
  const ht = committedHalftone(s)
  const cut = recordOf(s.committed, cutRecord)
  const cfg: HalftoneSettings = {
    ...ht.cfg,
    shirtColor: s.cfg.shirtColor,
    dpi: s.cfg.dpi,
    ...(ht.applied ? {} : { processing: 'original' as const }),
  }
  const recipe = cut.applied && !isEmptyRecipe(cut.recipe) ? cut.recipe : null
  return { cfg, frame: normalizeFrame(committedFrame(s)), recipe, htApplied: ht.applied }
}

/** The confirmed spec with the edits `draft` adds (none without one). */
export function draftSpec(s: Studio, draft?: (s: Studio, confirmed: ExportSpec) => ExportSpec): ExportSpec {
  const base = confirmedSpec(s)
  return draft ? draft(s, base) : base
}

/** Printed height of an ExportSpec: the width times the aspect of its region. */
export const specHeightCm = (spec: ExportSpec, image: WorkImage): number => printedHeightCm(spec.cfg.widthCm, image, spec.frame)
