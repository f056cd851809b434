// The crop editor's geometry.
import { describe, expect, it } from 'vitest'
import type { CropFrame } from '../document/crop_frame'
import { dragHandle, keyDraft, moveDraft, screenToNormalised, type CropHandle } from './crop_math'

const start: CropFrame = { x: 0.2, y: 0.3, w: 0.4, h: 0.5 }
const close = (a: CropFrame, b: CropFrame) => {
  for (const k of ['x', 'y', 'w', 'h'] as const) expect(a[k], k).toBeCloseTo(b[k], 10)
}

describe('crop editor geometry', () => {
  it.each<[string, number, number, CropFrame]>([
    ['inside', 0.1, -0.1, { x: 0.3, y: 0.2, w: 0.4, h: 0.5 }],
    ['past the right and bottom edges', 0.9, 0.9, { x: 0.6, y: 0.5, w: 0.4, h: 0.5 }],
    ['past the left and top edges', -0.9, -0.9, { x: 0, y: 0, w: 0.4, h: 0.5 }],
  ])('moves the draft %s', (_, dx, dy, want) => close(moveDraft(start, dx, dy), want))

  it.each<[CropHandle, number, number, CropFrame]>([
    ['e', 0.1, 0.5, { x: 0.2, y: 0.3, w: 0.5, h: 0.5 }],
    ['w', -0.1, 0, { x: 0.1, y: 0.3, w: 0.5, h: 0.5 }],
    ['n', 0, 0.1, { x: 0.2, y: 0.4, w: 0.4, h: 0.4 }],
    ['s', 0, 0.5, { x: 0.2, y: 0.3, w: 0.4, h: 0.7 }], // south edge stops at 1
    ['se', 0.5, 0.5, { x: 0.2, y: 0.3, w: 0.8, h: 0.7 }],
    ['nw', -0.5, -0.5, { x: 0, y: 0, w: 0.6, h: 0.8 }],
    ['ne', 1, 1, { x: 0.2, y: 0.77, w: 0.8, h: 0.03 }], // north stops 0.03 above south
    ['w', 1, 0, { x: 0.57, y: 0.3, w: 0.03, h: 0.5 }], // west stops 0.03 left of east
    ['e', -1, 0, { x: 0.2, y: 0.3, w: 0.03, h: 0.5 }],
    ['sw', 0.39, -0.49, { x: 0.57, y: 0.3, w: 0.03, h: 0.03 }],
  ])('handle %s by (%f, %f)', (handle, dx, dy, want) => close(dragHandle(start, handle, dx, dy), want))

  it.each<[string, { shift?: boolean; alt?: boolean }, CropFrame | null]>([
    ['ArrowRight', {}, { x: 0.21, y: 0.3, w: 0.4, h: 0.5 }],
    ['ArrowRight', { shift: true }, { x: 0.25, y: 0.3, w: 0.4, h: 0.5 }],
    ['ArrowRight', { alt: true }, { x: 0.2, y: 0.3, w: 0.41, h: 0.5 }],
    ['ArrowUp', { alt: true, shift: true }, { x: 0.2, y: 0.3, w: 0.4, h: 0.45 }],
    ['ArrowLeft', {}, { x: 0.19, y: 0.3, w: 0.4, h: 0.5 }],
    ['ArrowDown', { shift: true }, { x: 0.2, y: 0.35, w: 0.4, h: 0.5 }],
    ['Enter', {}, null],
  ])('key %s %o', (key, mods, want) => {
    const got = keyDraft(start, key, mods)
    if (want === null) expect(got).toBeNull()
    else close(got!, want)
  })

  it('keys stop at the edges and at the minimum side', () => {
    close(keyDraft({ x: 0.58, y: 0, w: 0.4, h: 1 }, 'ArrowRight', { shift: true })!, { x: 0.6, y: 0, w: 0.4, h: 1 })
    close(keyDraft({ x: 0.5, y: 0.5, w: 0.035, h: 0.2 }, 'ArrowLeft', { alt: true, shift: true })!, { x: 0.5, y: 0.5, w: 0.03, h: 0.2 })
  })

  it('converts screen pixels through the screen scale and the image size', () => {
    // 20 cm × 10 cm image at 5 px per cm: 50 px is a quarter of the width, half of the height
    expect(screenToNormalised(25, 25, 5, 20, 10)).toEqual({ dx: 0.25, dy: 0.5 })
  })
})
