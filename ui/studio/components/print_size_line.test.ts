import { describe, expect, it } from 'vitest'
import type { WorkImage } from '../document/artwork'
import { effectiveDpi, printSizeText } from './PrintSizeLine'

const image = (w: number, h: number, name = 'arte.png'): WorkImage =>
  ({
    canvas: { width: 1, height: 1, data: new Uint8ClampedArray(4) },
    levels: [],
    native: { w, h },
    aspect: h / w,
    name,
    file: new File([], name, { type: name.endsWith('.svg') ? 'image/svg+xml' : 'image/png' }),
    sample: false,
    key: 1,
  }) as WorkImage

describe('print size line', () => {
  it('gives the print size and the effective DPI of the region in force', () => {
    const cases: [WorkImage, number, { x: number; y: number; w: number; h: number } | null, string][] = [
      [image(1200, 800), 25, null, '25 × 16,67 cm · 122 DPI efetivos'],
      [image(5640, 2400), 25, null, '25 × 10,64 cm · 573 DPI efetivos'],
      [image(1200, 800), 25, { x: 0, y: 0, w: 0.5, h: 1 }, '25 × 33,33 cm · 61 DPI efetivos'],
      [image(227, 151, 'logo.svg'), 25, null, '25 × 16,63 cm · vetorial'],
    ]
    for (const [img, w, crop, text] of cases) expect(printSizeText(img, w, crop)).toBe(text)
    expect(effectiveDpi(2953, 25)).toBe(300)
  })
})
