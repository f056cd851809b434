import { describe, expect, it } from 'vitest'
import type { WorkImage } from '../document/artwork'
import { commitVersion, emptyStudio, imageLoaded } from '../document/studio'
import { makeSilkSource, useResultEntries, useResultSource } from './handoff'
import { layerInboxItems, layersDocument, layersSentText, layersTabName, type SilkLayersPayload } from './silk_layers'

const px = { width: 4, height: 2, data: new Uint8ClampedArray(32) }
const image = (key: number): WorkImage => ({ canvas: px, levels: [px], native: { w: 400, h: 200 }, aspect: 0.5, name: 'logo.final.png', file: new File([], 'logo.final.png'), sample: false, key })

const payload: SilkLayersPayload = {
  name: 'Loja <A&B> "x"',
  layers: [
    { name: 'Branco', svg: '<svg><path d="M0 0h1v1z" fill="#fff"/><rect/></svg>' },
    { name: 'Preto', svg: '<svg><path d="M1 1h1v1z" fill="#000"/></svg>' },
  ],
  widthMm: 250.456,
  heightMm: 125,
  viewBox: '0 0 100 50',
  target: 'vetor',
}

describe('hand-offs', () => {
  it('lists the other tools from an artwork tool, the gang sheet from a vector, nothing elsewhere', () => {
    expect(useResultEntries('halftone', false).map((e) => e.label)).toEqual(['Remover fundo', 'Recortar', 'Vetorizar', 'Mockup', 'Gang Sheet', 'Separar cores'])
    expect(useResultEntries('fundo', false).find((e) => e.id === 'vetorizar')?.note).toBe('a arte sem a retícula')
    expect(useResultEntries('vetorizar', true)).toEqual([{ id: 'gang', label: 'Gang Sheet', note: 'SVG vetorial' }])
    expect(useResultEntries('vetorizar', false)).toEqual([])
    expect(useResultEntries('camiseta', true)).toEqual([])
  })

  it('names the source with the halftone as currently set in the halftone tool', () => {
    let s = imageLoaded(emptyStudio(), image(3))
    s = { ...s, stage: 'halftone' }
    expect(useResultSource(s)).toBe('Halftone')
    s = commitVersion({ ...s, stage: 'recorte' }, { ...s.committed, frame: { x: 0.1, y: 0.1, w: 0.5, h: 0.5 } })
    expect(useResultSource(s, { editedFrame: null })).toBe('Original')
    expect(useResultSource({ ...s, cropInForce: s.committed.frame })).toBe('Recortada')
  })

  it('builds the separation source keys', () => {
    let s = imageLoaded(emptyStudio(), image(9))
    s = commitVersion(s, { ...s.committed, frame: { x: 0.1, y: 0.2, w: 0.5, h: 0.5 } })
    const src = makeSilkSource({ studio: s, current: px, printedHeightCm: 12.5, removalVersion: 0, artId: 4, full: async () => px })!
    expect(src.key).toBe('9|0|0.10000,0.20000,0.50000,0.50000')
    expect(src.artSig).toBe('-|0.10000,0.20000,0.50000,0.50000')
    expect(src.name).toBe('logo.final')
    expect(src.origin).toBe('Recortada')
    expect(src.physicalCm).toEqual({ w: 25, h: 12.5 })
  })

  it('joins the layers into one escaped document, or sends them one item each', () => {
    expect(layersDocument(payload)).toBe(
      '<?xml version="1.0" encoding="UTF-8"?>\n' +
        '<svg xmlns="http://www.w3.org/2000/svg" width="250.46mm" height="125mm" viewBox="0 0 100 50">\n' +
        '<title>Loja &lt;A&amp;B&gt; &quot;x&quot; — 2 camada(s) da separação</title>\n' +
        '<path d="M0 0h1v1z" fill="#fff"/>\n<path d="M1 1h1v1z" fill="#000"/>\n</svg>\n',
    )
    expect(layersDocument({ ...payload, layers: [{ name: 'a', svg: '<svg><rect/></svg>' }] })).toBeNull()
    expect(layersTabName(payload)).toBe('Loja A&B x — camadas.svg')
    expect(layersTabName({ ...payload, name: '///' })).toBe('arte — camadas.svg')
    const items = layerInboxItems(payload, 1700)
    expect(items.map((i) => [i.id, i.name, i.origin])).toEqual([
      ['t1700-s0', 'Loja <A&B> "x" — Branco', 'Separar cores (camada)'],
      ['t1700-s1', 'Loja <A&B> "x" — Preto', 'Separar cores (camada)'],
    ])
    expect(layersSentText(payload)).toBe('2 camada(s) enviada(s) ao Gang Sheet, vetoriais e no tamanho real (25,05 × 12,5 cm).')
  })
})
