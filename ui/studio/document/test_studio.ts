// Test fixture: a studio holding a 6000 × 4000 image from a file (a tiny stand-in raster).
import { emptyStudio, imageLoaded, type Studio } from './studio'

export function loadedStudio(): Studio {
  const file = new File([new Uint8Array(4)], 'arte.png', { type: 'image/png' })
  const px = { width: 4, height: 2, data: new Uint8ClampedArray(32) }
  return imageLoaded(emptyStudio(), { canvas: px, levels: [px], native: { w: 6000, h: 4000 }, aspect: 4000 / 6000, name: 'arte.png', file, sample: false, key: 3 })
}
