// What an export renders: the confirmed artwork, or with the open tool's edits.
import { describe, expect, it } from 'vitest'
import { loadedStudio } from '../document/test_studio'
import { defaultHalftoneSettings as D } from '../../halftone/settings'
import { setCropDraft, startCropEditor } from '../document/crop_edits'
import { applyHalftone } from '../document/stage_edits'
import type { Studio } from '../document/studio'
import { halftoneTool } from '../tools/halftone'
import { recorteTool } from '../tools/recorte'
import { confirmedSpec, draftSpec, specHeightCm } from './export_spec'

const cropDraft = recorteTool.edits!.draftExport
const halftoneDraft = halftoneTool.edits!.draftExport

const loaded = loadedStudio
const half = { x: 0.25, y: 0.25, w: 0.5, h: 0.25 }

describe('what an export renders', () => {
  it('without an applied halftone the file is the artwork itself, at the live dpi and shirt colour', () => {
    const s: Studio = { ...loaded(), cfg: { ...D, processing: 'mono', lpi: 50, dpi: 600, shirtColor: '#ffffff' } }
    const spec = confirmedSpec(s)
    expect(spec).toMatchObject({ htApplied: false, frame: null, recipe: null })
    expect(spec.cfg).toEqual({ ...D, processing: 'original', dpi: 600, shirtColor: '#ffffff' })
    expect(specHeightCm(spec, s.image!)).toBeCloseTo((25 * 4000) / 6000, 9)
  })

  it('the draft takes the open tool edits; the confirmed one never does', () => {
    const cropping: Studio = setCropDraft(startCropEditor(loaded()), half)
    expect(confirmedSpec(cropping).frame).toBeNull()
    expect(draftSpec(cropping).frame).toBeNull() // a tool without draft edits adds nothing
    expect(draftSpec(cropping, cropDraft).frame).toEqual(half)
    expect(specHeightCm(draftSpec(cropping, cropDraft), cropping.image!)).toBeCloseTo(25 * 0.5 * (4000 / 6000), 9)

    const tuning: Studio = { ...loaded(), cfg: { ...D, processing: 'mono', lpi: 40 } }
    expect(draftSpec(tuning, halftoneDraft)).toMatchObject({ htApplied: true, cfg: { processing: 'mono', lpi: 40 } })
    expect(confirmedSpec(tuning).cfg.processing).toBe('original')
    const applied = applyHalftone(tuning).studio
    expect(confirmedSpec(applied)).toMatchObject({ htApplied: true, cfg: { processing: 'mono', lpi: 40 } })
  })
})
