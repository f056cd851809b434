// Workspace preferences, the view switch and the halftone's apply model.
import { describe, expect, it } from 'vitest'
import { defaultHalftoneSettings } from '../../halftone/settings'
import type { WorkImage } from '../document/artwork'
import { applyHalftone, discardHalftone, halftonePending, setLiveSettings } from '../document/stage_edits'
import { activeIsDirty, emptyStudio, imageLoaded } from '../document/studio'
import { versionLabel } from '../document/versions'
import { TOOLS } from '../tools/registry'
import { PANEL_DEFAULT, panelWidth, parseWorkspacePrefs, serializeWorkspacePrefs } from './prefs'
import { overrideFor, shownView, switchChoiceOf } from './view_switch'

function image(key: number): WorkImage {
  const px = { width: 2, height: 2, data: new Uint8ClampedArray(16) }
  return { canvas: px, levels: [px], native: { w: 2, h: 2 }, aspect: 1, name: 'a.png', file: new File([], 'a.png'), sample: false, key }
}

describe('workspace preferences', () => {
  it.each([
    [null, null, true],
    ['{"panelW":400,"panelOpen":false}', 400, false],
    ['{"panelW":90}', 256, true],
    ['{"panelW":9000,"panelOpen":"no"}', 560, true],
    ['{"panelW":"wide"}', null, true],
    ['not json', null, true],
    ['[1,2]', null, true],
  ])('reads %s', (text, w, open) => {
    const p = parseWorkspacePrefs(text)
    expect(p.panelW).toBe(w)
    expect(p.panelOpen).toBe(open)
  })

  it('forgets the width by writing only panelOpen', () => {
    expect(serializeWorkspacePrefs({ panelW: null, panelOpen: false })).toBe('{"panelOpen":false}')
    expect(panelWidth(parseWorkspacePrefs('{"panelOpen":false}'))).toBe(PANEL_DEFAULT)
  })
})

describe('view switch', () => {
  it.each([
    ['image', 'arte', null],
    ['image', 'mockup', 'mockup'],
    ['image', 'comparar', 'compare'],
    ['mockup', 'arte', 'halftone'],
    ['mockup', 'mockup', null],
    ['vector', 'comparar', 'compare'],
  ] as const)('natural %s + %s → override %s', (natural, choice, want) => expect(overrideFor(natural, choice)).toBe(want))

  it('drops the override while the crop editor is open', () => {
    expect(shownView('image', 'mockup', true)).toBe('image')
    expect(switchChoiceOf(shownView('image', 'mockup'))).toBe('mockup')
  })
})

describe('tools and the halftone apply model', () => {
  it('lists the eight tools in rail order', () => {
    expect(TOOLS.map((t) => t.label)).toEqual(['Imagem', 'Remover fundo', 'Recortar', 'Halftone', 'Vetorizar', 'Mockup', 'Gang Sheet', 'Separar cores'])
  })

  it('is pending on a halftone field, not on dpi or shirt colour; discard keeps them', () => {
    let s = imageLoaded(emptyStudio(), image(1))
    s = setLiveSettings(s, { ...s.cfg, dpi: 600, shirtColor: '#f3f3f1' })
    expect(halftonePending(s)).toBe(false)
    s = setLiveSettings(s, { ...s.cfg, lpi: 45 })
    expect(halftonePending(s)).toBe(true)
    expect(activeIsDirty(s, halftonePending(s))).toBe(true)
    const d = discardHalftone(s)
    expect(d.notice).toBe('Alterações descartadas: vale o que estava aplicado.')
    expect(d.studio.cfg.lpi).toBe(defaultHalftoneSettings.lpi)
    expect(d.studio.cfg.dpi).toBe(600)
    expect(d.studio.cfg.shirtColor).toBe('#f3f3f1')
    expect(halftonePending(d.studio)).toBe(false)
  })

  it('applies as a new version, and re-applying equal settings adds nothing', () => {
    let s = imageLoaded(emptyStudio(), image(1))
    s = setLiveSettings(s, { ...s.cfg, lpi: 45 })
    const a = applyHalftone(s)
    expect(a.notice).toBe('Halftone aplicado ao trabalho.')
    expect(a.studio.versions!.list.map((v) => versionLabel(v.records))).toEqual(['Original', 'Halftone'])
    expect(halftonePending(a.studio)).toBe(false)
    expect(applyHalftone(a.studio).studio.versions).toBe(a.studio.versions)
  })
})
