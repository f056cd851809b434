import { describe, expect, it } from 'vitest'
import { mergeDarkPass } from './dark_merge'
import { agreement, doubtOf, isDoubtful, passesPortraitCheck, type Mask } from './mask_checks'
import { checkBody, fillFace, headRegion, headWorthAnalysing, mergeHead } from './portrait_repairs'

/** A w × h mask with value `v` inside the rectangle [x0, x1) × [y0, y1) (pixels), `bg` elsewhere. */
function rect(w: number, h: number, x0: number, y0: number, x1: number, y1: number, v = 255, bg = 0): Mask {
  const prob = new Uint8Array(w * h).fill(bg)
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) prob[y * w + x] = v
  return { prob, w, h }
}
const paint = (m: Mask, x0: number, y0: number, x1: number, y1: number, v: number) => {
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) m.prob[y * m.w + x] = v
  return m
}
const count = (m: Mask, pred: (v: number) => boolean) => m.prob.reduce((n, v) => n + (pred(v) ? 1 : 0), 0)

describe('doubt, agreement and the portrait check', () => {
  it('doubt counts half-certain pixels against the foreground', () => {
    const m = paint(rect(10, 10, 0, 0, 10, 5), 0, 5, 10, 6, 100) // 50 sure, 10 half-certain
    expect(doubtOf(m)).toEqual({ doubt: 10 / 50, coverage: 0.5 })
    expect([0.11, 0.12, 0.4, 0.41, 1.01].map(isDoubtful)).toEqual([false, true, true, false, true])
  })

  it('agreement samples both masks on the same grid whatever their sizes', () => {
    expect(agreement(rect(64, 64, 0, 0, 32, 64), rect(1000, 10, 0, 0, 500, 10))).toBe(1)
    expect(agreement(rect(64, 64, 0, 0, 32, 64), rect(64, 64, 16, 0, 48, 64))).toBeCloseTo(1 / 3)
    expect(agreement(rect(8, 8, 0, 0, 0, 0), rect(16, 16, 0, 0, 0, 0))).toBe(1)
  })

  it('portrait check: coverage within bounds and the face on the foreground', () => {
    const face = { x0: 0.4, y0: 0.1, x1: 0.6, y1: 0.3, score: 0.9 }
    expect(passesPortraitCheck(rect(100, 100, 30, 5, 70, 100), face)).toBe(true)
    expect(passesPortraitCheck(rect(100, 100, 30, 40, 70, 100), face)).toBe(false) // face off the mask
    expect(passesPortraitCheck(rect(100, 100, 0, 0, 100, 100), null)).toBe(false) // 100 % coverage
    expect(passesPortraitCheck(rect(100, 100, 0, 0, 1, 1), null)).toBe(false) // 0.01 %
  })
})

describe('face fill', () => {
  const face = { x0: 0.4, y0: 0.2, x1: 0.6, y1: 0.4, score: 0.95 }
  it('fills holes inside the face and makes the face ellipse opaque', () => {
    const m = paint(paint(rect(100, 100, 30, 10, 70, 100), 45, 25, 55, 35, 0), 48, 28, 52, 32, 0) // an eye-glint hole
    const out = fillFace(m, face)
    expect(count(out, (v) => v < 128)).toBe(count(rect(100, 100, 30, 10, 70, 100), (v) => v < 128))
    expect(out.prob[30 * 100 + 50]).toBe(255)
  })
  it('leaves a mask alone when the face lies on its background (a face on a poster)', () => {
    const m = rect(100, 100, 70, 40, 95, 100) // the subject is elsewhere; the face box is background
    expect(fillFace(m, face).prob).toEqual(m.prob)
  })
})

describe('head merge', () => {
  it('blends a sharper head mask into the full one, growing the output to the head resolution', () => {
    const full = rect(100, 100, 30, 20, 70, 100)
    const region = { x0: 0.2, y0: 0, x1: 0.8, y1: 0.6 }
    const head = rect(300, 300, 50, 100, 250, 300) // the same silhouette at 5 × the resolution
    const merged = mergeHead(full, head, region)!
    expect([merged.w, merged.h]).toEqual([500, 500])
    expect(merged.prob[300 * 500 + 250]).toBe(255)
    expect(merged.prob[5 * 500 + 250]).toBe(0)
    expect(mergeHead(full, rect(300, 300, 0, 0, 60, 60), region)).toBeNull() // disagreeing head
  })
  it('head region grows the face and clamps to the picture; small regions are not analysed again', () => {
    const r = headRegion({ x0: 0.4, y0: 0.05, x1: 0.6, y1: 0.25, score: 1 })
    expect(r.x0).toBeCloseTo(0.08)
    expect(r.x1).toBeCloseTo(0.92)
    expect(r.y0).toBe(0)
    expect(r.y1).toBeCloseTo(0.43)
    expect(headWorthAnalysing(r, 2000, 2000)).toBe(true) // 860 px high, under 0.75 of 2000
    expect(headWorthAnalysing(r, 600, 600)).toBe(false) // 258 px
  })
})

describe('body check', () => {
  it('adds an arm the other model is sure of, and removes its clear background away from the head', () => {
    const face = { x0: 0.4, y0: 0.1, x1: 0.6, y1: 0.3, score: 0.9 }
    const portrait = paint(rect(100, 100, 30, 5, 70, 100), 30, 90, 34, 100, 0)
    paint(portrait, 30, 60, 34, 70, 200) // a fringe the other model calls background
    const other = rect(100, 100, 30, 5, 75, 100, 255, 0)
    paint(other, 30, 60, 34, 70, 10)
    const out = checkBody(portrait, other, face)
    expect(out.prob[95 * 100 + 31]).toBe(255) // the missing part raised to the other mask
    expect(out.prob[65 * 100 + 31]).toBe(10) // lowered where the other is sure of background
    expect(checkBody(portrait, rect(100, 100, 0, 0, 10, 10), face)).toBe(portrait) // disagreement: kept
  })
})

describe('dark pass merge', () => {
  it('turns an enclosed dark hole the second pass sees into foreground, and leaves open background alone', () => {
    const side = 200
    const first = rect(side, side, 40, 40, 160, 160)
    paint(first, 80, 80, 120, 120, 0) // a black part the first pass missed
    const second = rect(side, side, 40, 40, 160, 160)
    const lum = new Float32Array(side * side).fill(0.05)
    const out = mergeDarkPass(first.prob, second.prob, lum, side)
    expect(out[100 * side + 100]).toBe(255)
    expect(out[10 * side + 10]).toBe(0)
  })
})
