// The removal tool in the workspace's apply model: when it is pending, what "Aplicar ao trabalho"
// commits (the live recipe, used unless declined) and what "Descartar" brings back.
import { isEmptyRecipe } from '../../../cutout/recipe'
import { DISCARD_NOTICE, type StageOutcome } from '../../document/stage_edits'
import { commitVersion, type Studio } from '../../document/studio'
import type { ExportSpec } from '../../export/export_spec'
import type { ToolEdits } from '../tool'
import { recordOf, withRecord } from '../tool_record'
import { cutRecord } from '../fundo_record'
import { applyDrafts, automaticBusy, cutState, flushEnhancement, liveUse, noteCommitted, revert } from './cut_tool'

export const APPLIED_NOTICE = 'Remoção de fundo aplicada ao trabalho.'
export const KEPT_ORIGINAL_NOTICE = 'Fundo: a imagem original (com fundo) segue no trabalho.'

const committedCut = (s: Studio) => recordOf(s.committed, cutRecord)
/** The tool's state belongs to the studio's picture (it was opened on it). */
const ours = (s: Studio) => !!s.image && cutState.value.key === s.image.key

export function cutPending(s: Studio): boolean {
  if (!ours(s)) return false
  const t = cutState.value
  const c = committedCut(s)
  return t.recipe !== c.recipe || liveUse() !== c.applied || t.drafts.length > 0 || t.enhanceQueued !== null || automaticBusy.value
}

export function applyCut(s: Studio): StageOutcome {
  if (!ours(s)) return { studio: s, notice: '' }
  flushEnhancement()
  const recipe = applyDrafts()
  const use = liveUse()
  const cut = Object.freeze({ recipe, applied: use })
  const studio = commitVersion(s, withRecord(s.committed, cutRecord, cut))
  noteCommitted(recordOf(studio.committed, cutRecord))
  revert(recipe, use)
  return { studio, notice: use ? APPLIED_NOTICE : KEPT_ORIGINAL_NOTICE, used: use }
}

export function discardCut(s: Studio): StageOutcome {
  const c = committedCut(s)
  if (ours(s)) revert(c.recipe, c.applied)
  return { studio: s, notice: DISCARD_NOTICE }
}

/** The live recipe an export with the tool's edits renders: the unapplied one unless empty or declined. */
export function draftCut(s: Studio, confirmed: ExportSpec): ExportSpec {
  if (!ours(s)) return confirmed
  const t = cutState.value
  return { ...confirmed, recipe: !isEmptyRecipe(t.recipe) && !t.declined ? t.recipe : null }
}

export const cutEdits: ToolEdits = {
  pending: cutPending,
  apply: applyCut,
  discard: discardCut,
  applied: (s) => committedCut(s).applied,
  applyLabel: () => (liveUse() ? 'Aplicar ao trabalho' : 'Aplicar'),
  applyTip: () => (liveUse() ? 'Usa a imagem sem fundo no trabalho (halftone, vetor, mockup e arquivos)' : 'Mantém a imagem original (com fundo) no trabalho'),
  draftExport: draftCut,
}
