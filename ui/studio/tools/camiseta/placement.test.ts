import { describe, expect, it } from 'vitest'
import {
  DEFAULT_PLACEMENT, MAX_PRINT_CM, SIMULATED_CALIB, artRect, calibOf, clampPlacement, fromPrintMeasures, limitsHit,
  resizeFromCorner, scaleAbout, toPrintMeasures,
} from './placement'

const shipped = calibOf({ chestUnits: 524.92, chestCm: 52, cx: 500, collarY: 140.5 })

describe('mockup placement', () => {
  it('derives the shipped garments calibration', () => {
    expect(shipped.unitsPerCm).toBeCloseTo(10.095, 3)
    expect(shipped.top).toBeCloseTo(209.1, 1)
    expect(shipped.maxW).toBeCloseTo(377.4, 1)
  })

  it.each([
    ['simulated shirt', SIMULATED_CALIB, 25, 0, 8],
    ['shipped garment', shipped, 25, 0, 8],
    ['offset print', shipped, 30, -6.5, 12],
  ])('reads print measures back on the %s', (_, calib, widthCm, offsetCm, collarCm) => {
    const p = fromPrintMeasures({ widthCm, offsetCm, collarCm }, calib)
    const m = toPrintMeasures(p, calib, 1.2)
    expect(m.widthCm).toBeCloseTo(widthCm, 9)
    expect(m.offsetCm).toBeCloseTo(offsetCm, 9)
    expect(m.collarCm).toBeCloseTo(collarCm, 9)
  })

  it('sizes a 25 cm print on the simulated shirt', () => {
    const p = fromPrintMeasures({ widthCm: 25, offsetCm: 0, collarCm: 0 }, SIMULATED_CALIB)
    expect(p.scale).toBeCloseTo(0.669, 3)
    expect(artRect(p, SIMULATED_CALIB, 1).w).toBeCloseTo(294.2, 1)
    // the default placement: 80 units below the collar, i.e. 6.8 cm
    expect(toPrintMeasures(DEFAULT_PLACEMENT, SIMULATED_CALIB, 1).collarCm).toBeCloseTo(80 / (612 / 52), 9)
  })

  it('shows a print wider than 120 cm at 120 cm and reports the size limit', () => {
    const asked = fromPrintMeasures({ widthCm: 150, offsetCm: 0, collarCm: 5 }, SIMULATED_CALIB)
    const shown = clampPlacement(asked, SIMULATED_CALIB, 0.5)
    expect(toPrintMeasures(shown, SIMULATED_CALIB, 0.5).widthCm).toBeCloseTo(MAX_PRINT_CM, 9)
    expect(limitsHit(asked, SIMULATED_CALIB, 0.5)).toMatchObject({ size: true })
  })

  it('keeps the centre of the print inside the scene', () => {
    const asked = { ...DEFAULT_PLACEMENT, x: 900 }
    const r = artRect(clampPlacement(asked, SIMULATED_CALIB, 1), SIMULATED_CALIB, 1)
    expect(r.x + r.w / 2).toBeCloseTo(1000, 9)
    expect(limitsHit(asked, SIMULATED_CALIB, 1)).toEqual({ size: false, x: true, y: false })
    expect(limitsHit({ ...DEFAULT_PLACEMENT, scale: 0.01 }, SIMULATED_CALIB, 1)).toMatchObject({ size: true })
  })

  it('scales about the centre and resizes from a corner keeping the opposite one', () => {
    const a = artRect(DEFAULT_PLACEMENT, SIMULATED_CALIB, 1.5)
    const b = artRect(scaleAbout(DEFAULT_PLACEMENT, 1.1, SIMULATED_CALIB, 1.5), SIMULATED_CALIB, 1.5)
    expect(b.x + b.w / 2).toBeCloseTo(a.x + a.w / 2, 9)
    expect(b.y + b.h / 2).toBeCloseTo(a.y + a.h / 2, 9)
    expect(b.w).toBeCloseTo(a.w * 1.1, 9)
    // dragging the south-east corner 40 units right: the north-west corner stays
    const c = artRect(resizeFromCorner(DEFAULT_PLACEMENT, SIMULATED_CALIB, 1.5, 'se', a.x + a.w + 40, a.y + a.h), SIMULATED_CALIB, 1.5)
    expect([c.x, c.y, c.w]).toEqual([expect.closeTo(a.x, 9), expect.closeTo(a.y, 9), expect.closeTo(a.w + 40, 9)])
    // the north-west corner dragged far down-left: the width follows the larger of the two moves
    const d = artRect(resizeFromCorner(DEFAULT_PLACEMENT, SIMULATED_CALIB, 1.5, 'nw', a.x - 10, a.y - 150), SIMULATED_CALIB, 1.5)
    expect(d.w).toBeCloseTo(a.w + 100, 9)
    expect(d.x + d.w).toBeCloseTo(a.x + a.w, 9)
    expect(d.y + d.h).toBeCloseTo(a.y + a.h, 9)
  })
})
