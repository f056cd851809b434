// The pictures the "recorte" worker (or the page, when the worker cannot start) renders recipes on:
// the current picture of the removal tool kept resident in the engine module under its key, and
// one-off pictures (the current image with the applied cut, a background-free PNG export). The same
// functions serve both sides.
import { callEngine, takeResultBytes, withBytes } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import {
  closeCutPicture,
  detectBorderColour,
  draftPreviewPrepared,
  openCutPicture,
  renderPrepared,
  renderRectsPrepared,
  type BorderColour,
  type CutPictureHandle,
  type NormFrame,
  type Pixels,
  type PreparedRecipe,
} from './cutout_engine'

export type CutPictureKey = string

/** At most this many pictures stay resident (the picture, its half-size preview and its denoised
 *  version); the one used least recently is closed first. */
export const RESIDENT_PICTURES = 3

const resident = new Map<CutPictureKey, { picture: Pixels; handle: CutPictureHandle }>()

export const NOT_OPEN = 'recorte: imagem não aberta'

/** Keeps `picture` resident under `key`; the oldest resident picture beyond the limit is closed. */
export function openResident(m: EngineModule, key: CutPictureKey, picture: Pixels): void {
  const old = resident.get(key)
  if (old) closeCutPicture(m, old.handle)
  resident.delete(key)
  while (resident.size >= RESIDENT_PICTURES) {
    const [oldest, r] = resident.entries().next().value!
    closeCutPicture(m, r.handle)
    resident.delete(oldest)
  }
  resident.set(key, { picture, handle: openCutPicture(m, picture) })
}

function residentOf(key: CutPictureKey) {
  const r = resident.get(key)
  if (!r) throw new Error(NOT_OPEN)
  resident.delete(key) // the most recently used last
  resident.set(key, r)
  return r
}

export const renderResident = (m: EngineModule, key: CutPictureKey, call: PreparedRecipe) => renderPrepared(m, residentOf(key).handle, call)

export const renderRectsResident = (m: EngineModule, key: CutPictureKey, call: PreparedRecipe, rects: Int32Array) =>
  renderRectsPrepared(m, residentOf(key).handle, call, rects)

export const previewResident = (m: EngineModule, key: CutPictureKey, call: PreparedRecipe) => draftPreviewPrepared(m, residentOf(key).handle, call)

export const borderOfResident = (m: EngineModule, key: CutPictureKey): BorderColour | null => detectBorderColour(m, residentOf(key).picture)

/** The recipe rendered once on `picture` (a region under `frame` when cropped); nothing is kept. */
export function renderOnce(m: EngineModule, picture: Pixels, frame: NormFrame | null, call: PreparedRecipe): Uint8ClampedArray {
  const handle = openCutPicture(m, picture, frame)
  try {
    return renderPrepared(m, handle, call)
  } finally {
    closeCutPicture(m, handle)
  }
}

/** The recipe rendered once on `picture`, written as a PNG without a resolution chunk. */
export function cutoutPng(m: EngineModule, picture: Pixels, frame: NormFrame | null, call: PreparedRecipe): Uint8Array {
  const rgba = renderOnce(m, picture, frame, call)
  withBytes(m, new Uint8Array(rgba.buffer, rgba.byteOffset, rgba.byteLength), (p) => callEngine(m, '_kp_png_encode', p, picture.width, picture.height, 0, 0))
  return takeResultBytes(m)
}
