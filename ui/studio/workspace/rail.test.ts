// The rail's search, sections, tooltip and stored state over the studio's real tool list.
import { describe, expect, it } from 'vitest'
import { TOOLS } from '../tools/registry'
import { isCollapsed, noResults, railSections, railTip, readRailPref, searchTools } from './rail'

const ids = (query: string) => searchTools(TOOLS, query).map((t) => t.id)
const listed = (query: string, filter: Parameters<typeof railSections>[2], grouped = true) =>
  railSections(TOOLS, query, filter, grouped).map((s) => [s.heading, s.tools.map((t) => t.id)])

describe('rail search', () => {
  it.each([
    ['bobina', ['gang']], // a keyword and the whole query: ahead of everything
    ['  RETÍCULA ', ['halftone']], // accents, case and spaces do not matter
    ['imagem', ['imagem', 'recorte', 'fundo']], // label and title (3 + 4, ties in rail order) before a word of the tip (1)
    ['estampa', ['camiseta', 'gang', 'halftone']], // keywords (2 + 4) before a word of the tip (1)
    ['fotolito', ['silk']],
    ['vetor', ['vetorizar']],
    ['sem fundo', ['fundo']], // every word must be found somewhere
    ['corte bordas', ['recorte']],
    ['xyz', []],
  ])('%s', (query, expected) => {
    expect(ids(query)).toEqual(expected)
  })

  it('says what to try when nothing is found', () => {
    expect(listed('xyz', 'todas')).toEqual([])
    expect(noResults('xyz')).toBe('Nenhuma ferramenta para “xyz”. Tente “fundo”, “vetor”, “bobina” ou “fotolito”.')
  })
})

describe('rail sections', () => {
  it('groups the vertical rail by primary group, Geral, DTF, Silk', () => {
    expect(listed('', 'todas')).toEqual([
      ['Geral', ['imagem', 'fundo', 'recorte', 'vetorizar', 'camiseta']],
      ['DTF', ['halftone', 'gang']],
      ['Silk', ['silk']],
    ])
  })

  it('puts a filter group first and the rest under "Outras ferramentas"', () => {
    expect(listed('', 'silk')).toEqual([
      ['Silk', ['imagem', 'fundo', 'recorte', 'halftone', 'vetorizar', 'camiseta', 'silk']],
      ['Outras ferramentas', ['gang']],
    ])
    expect(listed('', 'dtf')[1]).toEqual(['Outras ferramentas', ['silk']])
  })

  it('keeps rail order in the horizontal rail and lists results under "Resultados"', () => {
    expect(listed('', 'todas', false)).toEqual([[null, TOOLS.map((t) => t.id)]])
    expect(listed('bobina', 'silk')).toEqual([['Resultados', ['gang']]])
  })
})

describe('rail tooltip and stored state', () => {
  const byId = (id: string) => TOOLS.find((t) => t.id === id)!
  it.each([
    ['fundo', false, 'Tire o fundo por cor ou com IA. Requer uma imagem.\nGeral · DTF · Silk'],
    ['fundo', true, 'Tire o fundo por cor ou com IA.\nGeral · DTF · Silk'],
    ['gang', false, 'Organize várias estampas em uma bobina DTF.\nDTF'],
    ['halftone', false, 'Crie retículas para sua arte. Requer uma imagem.\nDTF · Silk'],
  ])('%s with image %s', (id, hasImage, tip) => {
    expect(railTip(byId(id), hasImage, null)).toBe(tip)
  })

  it.each([
    ['collapsed', true, true],
    ['expanded', false, false],
    [null, true, false],
    [null, false, true],
    ['"collapsed"', true, false], // unreadable counts as absent
    ['', false, true],
  ])('%s on a wide window %s: collapsed %s', (text, wide, collapsed) => {
    expect(isCollapsed(readRailPref(text), wide)).toBe(collapsed)
  })
})
