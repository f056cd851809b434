// Committing and dropping a tool's unapplied edits (the apply model): a tool keeps its live edits,
// and the artwork changes only through these operations, each of which adds or activates a version.
// The halftone's live settings live in the studio record itself; the other tools hand their own
// facts to the shell through their hooks (../tools/).
import { halftoneSettingsEqual, type HalftoneSettings } from '../../halftone/settings'
import { commitVersion, type Studio } from './studio'

/** The result of apply/discard: the next studio and the notice the action bar shows. */
export type StageOutcome = Readonly<{ studio: Studio; notice: string; used?: boolean }>

export const DISCARD_NOTICE = 'Alterações descartadas: vale o que estava aplicado.'

/** The live settings changed by a control (print size, dpi, halftone fields). */
export function setLiveSettings(s: Studio, cfg: HalftoneSettings): Studio {
  return cfg === s.cfg ? s : { ...s, cfg }
}

/** Pending when the live settings differ from the committed ones (dpi and shirt colour aside). */
export function halftonePending(s: Studio): boolean {
  return !!s.image && !halftoneSettingsEqual(s.cfg, s.committed.ht.cfg)
}

export function applyHalftone(s: Studio): StageOutcome {
  const ht = { applied: true, cfg: s.cfg }
  const studio = commitVersion(s, { cut: s.committed.cut, frame: s.committed.frame, ht })
  return { studio, notice: 'Halftone aplicado ao trabalho.', used: true }
}

/** Back to the committed settings; the chosen dpi and shirt colour stay. */
export function discardHalftone(s: Studio): StageOutcome {
  const cfg = { ...s.committed.ht.cfg, shirtColor: s.cfg.shirtColor, dpi: s.cfg.dpi }
  return { studio: halftoneSettingsEqual(cfg, s.cfg) ? s : { ...s, cfg }, notice: DISCARD_NOTICE }
}

/** "Não usar halftone": the artwork goes on without dots. */
export function removeHalftone(s: Studio): StageOutcome {
  const studio = commitVersion(s, { cut: s.committed.cut, frame: s.committed.frame, ht: { applied: false, cfg: s.cfg } })
  return { studio, notice: 'Halftone retirado do trabalho: a imagem segue sem pontos.' }
}

/** "Usar a imagem inteira" while a crop is applied. */
export function clearCrop(s: Studio): StageOutcome {
  const studio = commitVersion({ ...s, cropInForce: null }, { cut: s.committed.cut, frame: null, ht: s.committed.ht })
  return { studio, notice: 'Recorte removido: a imagem inteira segue no trabalho.' }
}

/** With the halftone tool open: a halftone shown but not applied (exports treat it as pending). */
export function halftonePreviewUnapplied(s: Studio): boolean {
  return !!s.image && !s.committed.ht.applied && s.cfg.processing !== 'original'
}
