// The crop editor's operations on the studio: the committed frame (in `committed`), the crop in
// force in the workspace (`cropInForce`) and the draft (`cropDraft`, present only while the editor
// is open). Applying, discarding and clearing add or activate versions like every other tool.
import { cropRecord } from '../tools/recorte_record'
import { recordOf, withRecord } from '../tools/tool_record'
import { clampFrame, frameKey, normalizeFrame, type CropFrame } from './crop_frame'
import { DISCARD_NOTICE, type StageOutcome } from './stage_edits'
import { commitVersion, type Studio } from './studio'

export const WHOLE_IMAGE: CropFrame = Object.freeze({ x: 0, y: 0, w: 1, h: 1 })

export const committedFrame = (s: Studio): CropFrame | null => recordOf(s.committed, cropRecord)

export const cropEditorOpen = (s: Studio) => s.cropDraft !== null

/** Opens the editor on the crop in force, or on the whole image. */
export function startCropEditor(s: Studio): Studio {
  if (!s.image || s.cropDraft) return s
  return { ...s, cropDraft: s.cropInForce ?? WHOLE_IMAGE }
}

/** A new draft, clamped to the frame invariants; ignored while the editor is closed. */
export function setCropDraft(s: Studio, f: CropFrame): Studio {
  if (!s.cropDraft) return s
  const next = clampFrame(f)
  const d = s.cropDraft
  return next.x === d.x && next.y === d.y && next.w === d.w && next.h === d.h ? s : { ...s, cropDraft: next }
}

export function cancelCropEditor(s: Studio): Studio {
  return s.cropDraft ? { ...s, cropDraft: null } : s
}

/** The draft differs from the crop in force (a whole-image draft counts as no crop). */
export const cropDraftChanged = (s: Studio) => !!s.cropDraft && frameKey(s.cropDraft) !== frameKey(s.cropInForce)

export function cropPending(s: Studio): boolean {
  return !!s.image && (cropDraftChanged(s) || frameKey(s.cropInForce) !== frameKey(committedFrame(s)))
}

/** The frame an apply would commit: the draft while editing (absent when whole), else the crop in force. */
export const frameToApply = (s: Studio): CropFrame | null => normalizeFrame(s.cropDraft ?? s.cropInForce)

/** Commits the draft (or the crop in force): the editor closes on it and a version is added. */
export function applyCrop(s: Studio): StageOutcome {
  const frame = frameToApply(s)
  const next = commitVersion({ ...s, cropInForce: frame, cropDraft: null }, withRecord(s.committed, cropRecord, frame))
  return {
    studio: next,
    notice: frame ? 'Recorte aplicado ao trabalho.' : 'Sem recorte: a imagem inteira segue no trabalho.',
    used: !!frame,
  }
}

/** The editor's own "✓ Aplicar recorte" (and Enter): the same commit, told in the editor's words. */
export function applyCropFromEditor(s: Studio): StageOutcome {
  const r = applyCrop(s)
  return { ...r, notice: r.used ? 'Recorte aplicado.' : 'Sem recorte: a imagem inteira será usada.' }
}

/** "Cancelar" in the editor: the draft is dropped, nothing else changes. */
export function cancelCrop(s: Studio): StageOutcome {
  return { studio: cancelCropEditor(s), notice: 'Recorte cancelado: nada foi alterado.' }
}

/** Back to the committed frame, editor closed. */
export function discardCrop(s: Studio): StageOutcome {
  return { studio: { ...s, cropDraft: null, cropInForce: committedFrame(s) }, notice: DISCARD_NOTICE }
}

/** "Usar a imagem inteira" with a crop applied: the editor closes and no frame is committed. */
export function clearCropFrame(s: Studio): StageOutcome {
  const studio = commitVersion({ ...s, cropInForce: null, cropDraft: null }, withRecord(s.committed, cropRecord, null))
  return { studio, notice: 'Recorte removido: a imagem inteira segue no trabalho.' }
}
