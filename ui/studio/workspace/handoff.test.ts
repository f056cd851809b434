// "Usar resultado em…": its entries and its source heading.
import { describe, expect, it } from 'vitest'
import type { WorkImage } from '../document/artwork'
import { commitVersion, emptyStudio, imageLoaded } from '../document/studio'
import { camisetaTool } from '../tools/camiseta'
import { fundoTool } from '../tools/fundo'
import { halftoneTool } from '../tools/halftone'
import { recorteTool } from '../tools/recorte'
import { cropRecord } from '../tools/recorte_record'
import { withRecord } from '../tools/tool_record'
import { vetorizarTool } from '../tools/vetorizar'
import { useResultEntries, useResultSource } from './handoff'

const px = { width: 4, height: 2, data: new Uint8ClampedArray(32) }
const image = (key: number): WorkImage => ({ canvas: px, levels: [px], native: { w: 400, h: 200 }, aspect: 0.5, name: 'logo.final.png', file: new File([], 'logo.final.png'), sample: false, key })

describe('hand-offs', () => {
  it('lists the other tools from an artwork tool, nothing elsewhere', () => {
    expect(useResultEntries(halftoneTool).map((e) => e.label)).toEqual(['Remover fundo', 'Recortar', 'Vetorizar', 'Mockup', 'Separar cores'])
    expect(useResultEntries(fundoTool).find((e) => e.id === vetorizarTool.id)?.note).toBe('a arte sem a retícula')
    expect(useResultEntries(vetorizarTool)).toEqual([])
    expect(useResultEntries(camisetaTool)).toEqual([])
  })

  it('names the source with the halftone as currently set in the halftone tool', () => {
    let s = imageLoaded(emptyStudio(), image(3))
    expect(useResultSource(s, halftoneTool)).toBe('Halftone')
    s = commitVersion(s, withRecord(s.committed, cropRecord, { x: 0.1, y: 0.1, w: 0.5, h: 0.5 }))
    expect(useResultSource(s, recorteTool)).toBe('Original') // the frame in force is still the whole image
    expect(useResultSource({ ...s, cropInForce: { x: 0.1, y: 0.1, w: 0.5, h: 0.5 } }, recorteTool)).toBe('Recortada')
  })
})
