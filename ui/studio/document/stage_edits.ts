// Committing and dropping the halftone's unapplied edits (the apply model): its live settings are the
// studio's `cfg`, and the artwork changes only through apply, which adds or activates a version.
// Every tool's apply and discard answer with a StageOutcome.
import { halftoneSettingsEqual, type HalftoneSettings } from '../../halftone/settings'
import { cutRecord } from '../tools/fundo_record'
import { halftoneRecord } from '../tools/halftone_record'
import { recordOf, withRecord } from '../tools/tool_record'
import { commitVersion, type Studio } from './studio'

/** The result of apply/discard: the next studio and the notice the action bar shows. */
export type StageOutcome = Readonly<{ studio: Studio; notice: string; used?: boolean }>

export const DISCARD_NOTICE = 'Alterações descartadas: vale o que estava aplicado.'

/** The live settings changed by a control (print size, dpi, halftone fields). */
export function setLiveSettings(s: Studio, cfg: HalftoneSettings): Studio {
  return cfg === s.cfg ? s : { ...s, cfg }
}

export const committedHalftone = (s: Studio) => recordOf(s.committed, halftoneRecord)

/** Pending when the live settings differ from the committed ones (dpi and shirt colour aside). */
export function halftonePending(s: Studio): boolean {
  return !!s.image && !halftoneSettingsEqual(s.cfg, committedHalftone(s).cfg)
}

export function applyHalftone(s: Studio): StageOutcome {
  const studio = commitVersion(s, withRecord(s.committed, halftoneRecord, { applied: true, cfg: s.cfg }))
  return { studio, notice: 'Halftone aplicado ao trabalho.', used: true }
}

/** "Não usar halftone": a version without the halftone; its settings stay for a later apply. */
export function withdrawHalftone(s: Studio): StageOutcome {
  const studio = commitVersion(s, withRecord(s.committed, halftoneRecord, { applied: false, cfg: committedHalftone(s).cfg }))
  return { studio, notice: 'Halftone retirado do trabalho: a imagem segue sem pontos.' }
}

/** "Restaurar imagem sem remoção de fundo": a version without the removal; its recipe stays for a
 *  later "Usar o fundo removido". */
export function withdrawRemoval(s: Studio): StageOutcome {
  const cut = recordOf(s.committed, cutRecord)
  if (!cut.applied) return { studio: s, notice: '' }
  const studio = commitVersion(s, withRecord(s.committed, cutRecord, { recipe: cut.recipe, applied: false }))
  return { studio, notice: 'Fundo restaurado: a imagem volta a ser usada com o fundo original.' }
}

/** Back to the committed settings; the chosen dpi and shirt colour stay. */
export function discardHalftone(s: Studio): StageOutcome {
  const cfg = { ...committedHalftone(s).cfg, shirtColor: s.cfg.shirtColor, dpi: s.cfg.dpi }
  return { studio: halftoneSettingsEqual(cfg, s.cfg) ? s : { ...s, cfg }, notice: DISCARD_NOTICE }
}

/** With the halftone tool open: a halftone shown but not applied (exports treat it as pending). */
export function halftonePreviewUnapplied(s: Studio): boolean {
  return !!s.image && !committedHalftone(s).applied && s.cfg.processing !== 'original'
}
