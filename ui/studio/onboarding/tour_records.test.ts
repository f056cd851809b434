import { describe, expect, it } from 'vitest'
import { invitationDue, parseTipsShown, parseTourRecord, tourRecord } from './tour_records'
import { cardPlace } from './Tour'

describe('tutorial record', () => {
  it('reads what was written and counts anything unreadable as absent', () => {
    const r = tourRecord('completed', new Date('2026-12-15T12:00:00Z'))
    expect(parseTourRecord(JSON.stringify(r))).toEqual({ version: 1, status: 'completed', at: '2026-12-15T12:00:00.000Z' })
    for (const bad of [null, '', '{', '"seen"', '{"version":1,"status":"done","at":"x"}', '{"version":"1","status":"seen","at":"x"}'])
      expect(parseTourRecord(bad)).toBeNull()
  })

  it('invites once per tutorial version', () => {
    expect(invitationDue(null)).toBe(true)
    expect(invitationDue({ version: 0, status: 'completed', at: '' })).toBe(true)
    expect(invitationDue({ version: 1, status: 'seen', at: '' })).toBe(false)
  })

  it('keeps only the names of the tips list', () => {
    expect(parseTipsShown('["fundo",3,"halftone"]')).toEqual(['fundo', 'halftone'])
    expect(parseTipsShown('{"fundo":1}')).toEqual([])
    expect(parseTipsShown('nope')).toEqual([])
  })
})

describe('tutorial card placement', () => {
  const win = { width: 1024, height: 640 }
  it('stands beside the element where there is room and always inside the window', () => {
    expect(cardPlace({ left: 0, top: 100, width: 64, height: 400 }, win)).toEqual({ left: 76, top: 100 }) // right of the rail
    expect(cardPlace({ left: 900, top: 8, width: 100, height: 30 }, win)).toEqual({ left: 548, top: 12 }) // left of the export button
    expect(cardPlace({ left: 0, top: 0, width: 1024, height: 300 }, win)).toEqual({ left: 12, top: 312 }) // below a wide element
    expect(cardPlace(null, win)).toEqual({ left: 342, top: 210 })
    const p = cardPlace({ left: 0, top: 600, width: 1024, height: 40 }, win) // above, clamped
    expect(p.top + 220).toBeLessThanOrEqual(640)
  })
})
