// The zoom viewer's geometry: fit, clamping, zoom about a point, keys and double clicks.
import { describe, expect, it } from 'vitest'
import { lengthLabel, scaleBar, windowLabel, zoomLabel } from './overlay_math'
import {
  canvasPixelRatio,
  clampView,
  doubleClickView,
  fitScale,
  keyView,
  makeFrame,
  NO_INSETS,
  overlayInsets,
  pinchView,
  worldToScreen,
  printSizeZoom,
  resizedView,
  screenToWorld,
  visibleRect,
  wheelFactor,
  zoomAbout,
  type View,
} from './view_math'

// A 25 × 20 cm world in an 800 × 600 viewport: fit = min(772/25, 572/20) = 28.6 px/cm.
const world = { w: 25, h: 20 }
const vp = { w: 800, h: 600 }
const frame = makeFrame(world, vp, 200)
const loose = makeFrame(world, vp, 200, true)

describe('fit and clamping', () => {
  it('fits with padding and derives the maximum zoom', () => {
    expect(frame.fit).toBeCloseTo(28.6, 10)
    expect(frame.maxZoom).toBeCloseTo(200 / 28.6, 10)
    expect(makeFrame(world, vp, 10).maxZoom).toBe(4)
    expect(fitScale(world, { w: 0, h: 0 })).toBeCloseTo(1 / 25, 10) // padded sides count as 1 px
  })

  it.each<[string, View, typeof frame, View]>([
    ['zoom below 1 goes to 1 and centres', { zoom: 0.5, cx: 0, cy: 0 }, frame, { zoom: 1, cx: 12.5, cy: 10 }],
    ['zoom above the maximum is capped', { zoom: 99, cx: 12.5, cy: 10 }, frame, { zoom: 200 / 28.6, cx: 12.5, cy: 10 }],
    // zoom 2: 57.2 px/cm, half viewport = 6.993 × 5.245 cm from each edge
    ['a zoomed view keeps half a viewport from the edges', { zoom: 2, cx: 0, cy: 100 }, frame, { zoom: 2, cx: 400 / 57.2, cy: 20 - 300 / 57.2 }],
    ['a fitted world stays centred while panned', { zoom: 1, cx: 3, cy: 17 }, frame, { zoom: 1, cx: 12.5, cy: 10 }],
    ['loose bounds centre at fit', { zoom: 1.00005, cx: 0, cy: 0 }, loose, { zoom: 1.00005, cx: 12.5, cy: 10 }],
    ['loose bounds reach the world edges', { zoom: 2, cx: -5, cy: 30 }, loose, { zoom: 2, cx: 0, cy: 20 }],
  ])('%s', (_, v, f, want) => {
    const got = clampView(v, f)
    expect(got.zoom).toBeCloseTo(want.zoom, 9)
    expect(got.cx).toBeCloseTo(want.cx, 9)
    expect(got.cy).toBeCloseTo(want.cy, 9)
  })

  it('returns the same view when nothing changes', () => {
    const v = { zoom: 1, cx: 12.5, cy: 10 }
    expect(clampView(v, frame)).toBe(v)
  })

  it('keeps an axis that fits centred while the other pans', () => {
    const wide = makeFrame({ w: 100, h: 10 }, vp, 1000)
    const v = clampView({ zoom: 3, cx: 0, cy: 0 }, wide) // 23.16 px/cm: height 231 px fits in 600
    expect(v.cy).toBe(5)
    expect(v.cx).toBeCloseTo(400 / (wide.fit * 3), 9)
  })
})

describe('overlays along the bottom', () => {
  // The 25 × 20 cm world above with the scale bar's 60 px band: fit = min(772/25, 512/20) = 25.6 px/cm.
  const band = overlayInsets(true)
  it.each([
    ['tight', makeFrame(world, vp, 200, false, undefined, band)],
    ['loose', makeFrame(world, vp, 200, true, undefined, band)],
  ])('a fitted %s world lies inside the free area, centred in it', (_, f) => {
    expect(f.fit).toBeCloseTo(25.6, 10)
    for (const v of [clampView({ zoom: 1, cx: 0, cy: 0 }, f), keyView({ zoom: 3, cx: 1, cy: 1 }, f, '0')!]) {
      const top = worldToScreen(v, f, { x: 0, y: 0 })
      const bottom = worldToScreen(v, f, { x: 25, y: 20 })
      expect(top.y).toBeCloseTo(14, 9)
      expect(600 - bottom.y).toBeCloseTo(60 + 14, 9)
      expect(top.x).toBeCloseTo(800 - bottom.x, 9)
    }
  })

  it('a zoomed world can be panned until its edge meets the band, not further', () => {
    const f = makeFrame(world, vp, 200, false, undefined, band)
    const v = clampView({ zoom: 2, cx: 12.5, cy: 100 }, f)
    expect(worldToScreen(v, f, { x: 0, y: 20 }).y).toBeCloseTo(600 - 60, 9)
    expect(worldToScreen(clampView({ ...v, cy: -100 }, f), f, { x: 0, y: 0 }).y).toBeCloseTo(0, 9)
  })

  it('without overlays the frame is the padded viewport', () => {
    expect(makeFrame(world, vp, 200, false, undefined, NO_INSETS).fit).toBe(frame.fit)
  })
})

describe('zoom about a point', () => {
  it.each([
    [{ x: 100, y: 80 }, 2.5],
    [{ x: 400, y: 300 }, 3],
    [{ x: 700, y: 550 }, 1.7],
  ])('keeps the world point under %o', (p, z) => {
    const v0 = clampView({ zoom: 1.5, cx: 12, cy: 9 }, loose)
    const before = screenToWorld(v0, loose, p)
    const v1 = zoomAbout(v0, loose, z, p)
    const after = screenToWorld(v1, loose, p)
    expect(after.x).toBeCloseTo(before.x, 9)
    expect(after.y).toBeCloseTo(before.y, 9)
  })

  it('does nothing when zooming out at zoom 1', () => {
    const v = { zoom: 1, cx: 12.5, cy: 10 }
    expect(zoomAbout(v, frame, 1 / 1.35, { x: 10, y: 10 })).toEqual(v)
    expect(keyView(v, frame, '-')).toEqual(v)
  })

  it('reads wheel deltas in pixels and lines, five times stronger with Ctrl', () => {
    expect(wheelFactor(100, 0, false)).toBeCloseTo(Math.exp(-0.18), 12)
    expect(wheelFactor(3, 1, false)).toBeCloseTo(Math.exp(-3 * 16 * 0.0018), 12)
    expect(wheelFactor(-10, 0, true)).toBeCloseTo(Math.exp(0.09), 12)
  })

  it('pinches about the midpoint and pans with its movement', () => {
    const v0 = clampView({ zoom: 2, cx: 12.5, cy: 10 }, loose)
    const from = [{ x: 300, y: 300 }, { x: 500, y: 300 }] as const
    const to = [{ x: 250, y: 310 }, { x: 650, y: 310 }] as const // twice apart, midpoint +50, +10
    const v1 = pinchView(v0, loose, from, to)
    expect(v1.zoom).toBeCloseTo(4, 9)
    const w0 = screenToWorld(v0, loose, { x: 400, y: 300 })
    const w1 = screenToWorld(v1, loose, { x: 450, y: 310 })
    expect(w1.x).toBeCloseTo(w0.x, 9)
    expect(w1.y).toBeCloseTo(w0.y, 9)
  })
})

describe('double click and keys', () => {
  const big = makeFrame(world, vp, 28.6 * 5) // maximum zoom 5
  it.each([
    [2.5, 1],
    [2, 5], // 5.2 clamped to the maximum
    [1, 2.6],
  ])('double click at zoom %d gives %d', (z, want) => {
    const v = clampView({ zoom: z, cx: 12.5, cy: 10 }, big)
    expect(doubleClickView(v, big, { x: 400, y: 300 }).zoom).toBeCloseTo(want, 9)
  })

  it.each([
    ['+', 2 * 1.35, 12.5, 10],
    ['=', 2 * 1.35, 12.5, 10],
    ['_', 2 / 1.35, 12.5, 10],
    ['0', 1, 12.5, 10],
    ['ArrowRight', 2, 12.5 + (0.12 * 800) / (28.6 * 2), 10],
    ['ArrowUp', 2, 12.5, 10 - (0.12 * 600) / (28.6 * 2)],
  ])('key %s', (key, zoom, cx, cy) => {
    const v = keyView({ zoom: 2, cx: 12.5, cy: 10 }, big, key)!
    expect(v.zoom).toBeCloseTo(zoom, 9)
    expect(v.cx).toBeCloseTo(cx, 9)
    expect(v.cy).toBeCloseTo(cy, 9)
  })

  it('ignores other keys', () => expect(keyView({ zoom: 2, cx: 12.5, cy: 10 }, big, 'a')).toBeNull())
})

describe('resize, pixel ratio, print size', () => {
  it('keeps the screen scale of a zoomed view and keeps a fitted view fitted', () => {
    const small = makeFrame(world, { w: 500, h: 400 }, 100)
    const zoomed = resizedView({ zoom: 3, cx: 12.5, cy: 10 }, frame, small)
    expect(zoomed.zoom * small.fit).toBeCloseTo(3 * frame.fit, 9)
    expect(resizedView({ zoom: 1, cx: 12.5, cy: 10 }, frame, small).zoom).toBe(1)
  })

  it.each([
    [3, { w: 1440, h: 900 }, 2],
    [1.5, { w: 1440, h: 900 }, 1.5],
    [2, { w: 2000, h: 2100 }, 1.5], // 4000 × 4200 = 16.8 M > 16 M; at 1.5: 9.45 M
    [2, { w: 5000, h: 4000 }, 1], // never below 1
    [0, { w: 10, h: 10 }, 1],
  ])('pixel ratio for device %d on %o is %d', (dpr, size, want) => expect(canvasPixelRatio(dpr, size)).toBe(want))

  it('print size makes one file pixel cover one device pixel', () => {
    const z = printSizeZoom(300, 2, frame.fit)
    expect(z * frame.fit * 2).toBeCloseTo(300 / 2.54, 9) // device px per cm = file px per cm
  })

  it('visible rectangle is the centre ± half the viewport in world units', () => {
    const r = visibleRect({ zoom: 2, cx: 12.5, cy: 10 }, frame)
    expect(r.w).toBeCloseTo(800 / 57.2, 9)
    expect(r.x + r.w / 2).toBeCloseTo(12.5, 9)
  })
})

describe('scale bar and labels', () => {
  it.each([
    [28.6, 800, 5, '5 cm'], // limit 150 px: 5 cm = 143 px
    [28.6, 300, 2, '2 cm'], // limit 90 px
    [1000, 800, 0.1, '1 mm'],
    [3000, 800, 0.05, '0,5 mm'],
    [0.5, 800, 50, '50 cm'],
    [100000, 800, 0.01, '0,1 mm'], // none fits: the smallest
  ])('at %d px/cm in %d px: %d', (pxPerCm, vw, cm, label) => {
    const bar = scaleBar(pxPerCm, vw)
    expect(bar.lengthCm).toBe(cm)
    expect(bar.label).toBe(label)
    expect(bar.px).toBeGreaterThanOrEqual(8)
  })

  it('writes the window, zoom and lengths in the Brazilian format', () => {
    expect(windowLabel({ x: 0, y: 0, w: 13.986, h: 10.5 })).toBe('Janela: 13,99 × 10,5 cm')
    expect(zoomLabel(2.25)).toBe('2,3×')
    expect(zoomLabel(1)).toBe('1,0×')
    expect(lengthLabel(0.2)).toBe('2 mm')
    expect(scaleBar(1, 800).px).toBe(50)
  })
})
