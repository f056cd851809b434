import { describe, expect, it } from 'vitest'
import { decideEngine, machineProfile, portraitFace, protectedFace, type MemoryReading } from './engine_choice'
import type { FaceBox } from './engine_ids'
import type { ColorOp } from './recipe'

const desktop = (totalMb: number, availMb: number): MemoryReading => ({ totalMb, availMb, deviceMemoryGb: null, cores: 8, source: 'desktop' })
const face = (h: number, score = 0.9): FaceBox => ({ x0: 0.4, y0: 0.2, x1: 0.6, y1: 0.2 + h, score })

describe('machineProfile', () => {
  it('keeps its exact bounds', () => {
    expect(machineProfile(desktop(4600, 4000))).toMatchObject({ tier: 'low', reason: '4600 MB de RAM no total', exportSide: 4096, maxThreads: 2 })
    expect(machineProfile(desktop(4601, 2799))).toMatchObject({ tier: 'low', reason: 'só 2799 MB livres de 4601 MB' })
    expect(machineProfile(desktop(8000, 2800))).toMatchObject({ tier: 'mid', exportSide: 8192, reason: '2800 MB livres de 8000 MB', maxThreads: 4 })
    expect(machineProfile(desktop(16000, 6000))).toMatchObject({ tier: 'high', heavyOk: true, exportSide: 16384, releaseMs: 45000 })
  })

  it('never answers high without the host', () => {
    const browser = (g: number | null): MemoryReading => ({ totalMb: null, availMb: null, deviceMemoryGb: g, cores: 2, source: 'browser' })
    expect(machineProfile(browser(8))).toMatchObject({ tier: 'mid', reason: 'o navegador informa 8 GB', maxThreads: 1 })
    expect(machineProfile(browser(0.5))).toMatchObject({ tier: 'low', reason: 'o navegador informa 0,5 GB' })
    expect(machineProfile(browser(null)).reason).toBe('o navegador não informa a memória')
  })
})

describe('faces and decision', () => {
  it('tells portrait from protected faces', () => {
    expect(portraitFace([face(0.1)])).toBeNull()
    expect(protectedFace([face(0.1)])).not.toBeNull()
    expect(portraitFace([face(0.3), face(0.3), face(0.3), face(0.3)])).toBeNull() // a group photo
  })

  it('follows the decision table', () => {
    const mid = machineProfile(desktop(8000, 4000))
    const low = machineProfile(desktop(4000, 3000))
    const op = { kind: 'color', hex: '#ffffff' } as ColorOp
    expect(decideEngine('auto', [], { op, removedShare: 0.6 }, mid)).toEqual({
      engine: 'color', fallbacks: ['standard', 'light', 'portrait'], reason: 'arte chapada em fundo uniforme (60 % de fundo)',
    })
    expect(decideEngine('people', [], null, low)).toEqual({ engine: 'portrait', fallbacks: ['light'], reason: 'escolhido: pessoas e cabelos' })
    expect(decideEngine('auto', [face(0.3, 0.934)], null, mid).reason).toBe('rosto 30 % da altura, confiança 0.93')
    const group = [face(0.3), face(0.3), face(0.3), face(0.3)]
    expect(decideEngine('auto', group, null, mid)).toEqual({
      engine: 'standard', fallbacks: ['light', 'portrait'], reason: '4 rosto(s) sem porte de retrato; 4000 MB livres de 8000 MB',
    })
    expect(decideEngine('eco', [], null, mid)).toEqual({ engine: 'light', fallbacks: ['portrait'], reason: 'econômico: sem rosto, modelo leve' })
  })
})
