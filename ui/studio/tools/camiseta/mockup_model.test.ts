import { readFileSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { shirtColors } from '../../../halftone/colors'
import { readManifest } from './manifest'
import { automaticEntry, entryBadge, entryLabel, shirtLuminance } from './mockup_model'

const shipped = readManifest(JSON.parse(readFileSync('ui/public/mockups/manifest.json', 'utf8')))
const hex = (name: string) => shirtColors.find((c) => c.name === name)!.hex

describe('garment choice', () => {
  it('ships two valid computer-graphics entries, labelled as such', () => {
    expect(shipped.rejected).toEqual([])
    expect(shipped.entries.map((e) => [e.kind, e.shirtColor, e.recolor ?? false])).toEqual([
      ['render', 'preta', false],
      ['render', 'branca', true],
    ])
    const white = shipped.entries[1]
    expect(entryBadge(white)).toBe('CG · Camiseta branca (frente) · não é foto')
    expect(entryLabel(white)).toMatch(/^Imagem de computação gráfica \(não é fotografia\) — Camiseta branca \(frente\) \(.+\) · .+$/)
  })

  it.each([
    ['#151517', 'camiseta-preta-cg', false], // fabric references: their own garment
    ['#f3f3f1', 'camiseta-branca-cg', false],
    [hex('Azul royal'), 'camiseta-branca-cg', true],
    [hex('Azul-marinho'), 'camiseta-branca-cg', true], // luminance 0.134: recoloured too
    ['#0a0a0a', 'camiseta-preta-cg', false], // below 0.09: the black garment unchanged
  ])('shirt %s shows %s (recoloured: %s)', (shirt, id, recolor) => {
    expect(automaticEntry(shipped.entries, shirt)).toEqual({ entry: expect.objectContaining({ id }), recolor })
  })

  it('falls back to the simulated shirt without a recolourable garment', () => {
    const onlyBlack = shipped.entries.filter((e) => e.shirtColor === 'preta')
    expect(automaticEntry(onlyBlack, hex('Vermelha'))).toBeNull()
    expect(automaticEntry([], '#151517')).toBeNull()
    expect(shirtLuminance(hex('Azul-marinho'))).toBeCloseTo(0.134, 3)
  })
})
