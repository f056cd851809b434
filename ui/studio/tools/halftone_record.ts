// The halftone tool's committed record: the settings last committed and whether the halftone is
// applied to the artwork. Not applied, the settings still count: they are what "Descartar" returns to.
import { defaultHalftoneSettings, halftoneSettingsEqual, readStoredHalftoneSettings, type HalftoneSettings } from '../../halftone/settings'
import { isObject } from '../document/stored'
import type { ToolRecord } from './tool_record'

export type HalftoneState = Readonly<{ applied: boolean; cfg: HalftoneSettings }>

export const halftoneRecord: ToolRecord<HalftoneState> = Object.freeze({
  tool: 'halftone',
  storedAs: 'ht',
  empty: Object.freeze({ applied: false, cfg: defaultHalftoneSettings }),
  validate: (v) => (isObject(v) ? { applied: v.applied === true, cfg: readStoredHalftoneSettings(v.cfg, defaultHalftoneSettings) } : null),
  equal: (a, b) => a.applied === b.applied && (!a.applied || halftoneSettingsEqual(a.cfg, b.cfg)),
  label: (h) => (h.applied ? 'Halftone' : null),
  labelOrder: 3,
})
