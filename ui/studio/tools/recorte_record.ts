// The crop tool's committed record: the frame kept of the native image, or null for the whole image.
import { frameKey, type CropFrame } from '../document/crop_frame'
import { finite, isObject } from '../document/stored'
import type { ToolRecord } from './tool_record'

function readFrame(v: unknown): CropFrame | null {
  if (!isObject(v)) return null
  const { x, y, w, h } = v
  if (!finite(x) || !finite(y) || !finite(w) || !finite(h)) return null
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > 1.0001 || y + h > 1.0001) return null
  return { x, y, w, h }
}

export const cropRecord: ToolRecord<CropFrame | null> = Object.freeze({
  tool: 'recorte',
  storedAs: 'frame',
  empty: null,
  validate: readFrame,
  equal: (a, b) => frameKey(a) === frameKey(b),
  label: (f) => (f ? 'Recortada' : null),
  labelOrder: 2,
})
