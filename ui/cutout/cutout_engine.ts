// The background-removal calls into the engine module, the same in the "recorte" worker and in the
// page: border colour detection, and renders of recipes on a picture kept resident in the module
// (its distance maps and masks are cached there under the recipe's identity keys).
import { callEngine, readResult, takeResultBytes, takeResultText, withBytes, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import type { FlatCut } from './engine_choice'
import { cutsAnything, maskKey, refinedKey, type ColorOp, type CutRecipe, type EnhanceSettings, type NormPoint } from './recipe'

/** RGBA pixels, 8 bits per channel, not premultiplied. */
export type Pixels = Readonly<{ width: number; height: number; data: Uint8Array | Uint8ClampedArray }>
export type NormFrame = Readonly<{ x: number; y: number; w: number; h: number }>

export type BorderColour = Readonly<{ hex: string; tolerance: number; seeds: readonly NormPoint[]; confidence: number }>

const bytesOf = (p: Pixels) => new Uint8Array(p.data.buffer, p.data.byteOffset, p.data.byteLength)

function checkSize(p: Pixels): void {
  if (p.data.byteLength !== p.width * p.height * 4) throw new Error('cutout_engine: tamanho dos pixels não confere')
}

export function detectBorderColour(m: EngineModule, image: Pixels): BorderColour | null {
  checkSize(image)
  withBytes(m, bytesOf(image), (rgba) => callEngine(m, '_kp_cutout_border_colour', rgba, image.width, image.height))
  return JSON.parse(takeResultText(m)) as BorderColour | null
}

/** The flat-artwork test on the picture's 256-px thumbnail and, for flat art, its colour cut. */
export function flatCut(m: EngineModule, image: Pixels): { flat: boolean; cut: FlatCut | null } {
  checkSize(image)
  withBytes(m, bytesOf(image), (rgba) => callEngine(m, '_kp_cutout_flat_cut', rgba, image.width, image.height))
  return JSON.parse(takeResultText(m)) as { flat: boolean; cut: FlatCut | null }
}

/** The denoised (and optionally contrast-stretched) picture of "Melhorar imagem". */
export function enhancePicture(m: EngineModule, image: Pixels, enhance: EnhanceSettings): Uint8ClampedArray {
  checkSize(image)
  withBytes(m, bytesOf(image), (rgba) =>
    withText(m, JSON.stringify(enhance), (j, l) => callEngine(m, '_kp_cutout_enhance', rgba, image.width, image.height, j, l)),
  )
  const bytes = takeResultBytes(m)
  return new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.byteLength)
}

/** A picture kept in the module for renders; close it when its picture is replaced. */
export type CutPictureHandle = Readonly<{ handle: number; width: number; height: number }>

export function openCutPicture(m: EngineModule, image: Pixels, frame: NormFrame | null = null, full: Pixels | null = null): CutPictureHandle {
  checkSize(image)
  if (full) checkSize(full)
  const open = (fullPtr: number) =>
    withBytes(m, bytesOf(image), (rgba) =>
      withText(m, frame ? JSON.stringify(frame) : '', (fj, fl) =>
        callEngine(m, '_kp_cutout_open', rgba, image.width, image.height, fj, fl, fullPtr, full?.width ?? 0, full?.height ?? 0),
      ),
    )
  if (full) withBytes(m, bytesOf(full), open)
  else open(0)
  const { handle } = JSON.parse(takeResultText(m)) as { handle: number }
  return { handle, width: image.width, height: image.height }
}

export function closeCutPicture(m: EngineModule, p: CutPictureHandle): void {
  callEngine(m, '_kp_cutout_close', p.handle)
}

/** A recipe as the engine reads it, made on the page (where its identity keys are known) and handed
 *  to the worker as is: AI masks leave the JSON and travel as bytes, in order. */
export type PreparedRecipe = Readonly<{ json: string; masks: Uint8Array }>

export function prepareRecipe(recipe: CutRecipe, extra: Record<string, unknown> = {}): PreparedRecipe {
  const ops = recipe.ops.map((o) => (o.kind === 'ai' ? { kind: 'ai', w: o.w, h: o.h, matting: o.matting, face: o.face ?? null } : o))
  const aiMasks = recipe.ops.flatMap((o) => (o.kind === 'ai' ? [o.prob] : []))
  const masks = new Uint8Array(aiMasks.reduce((n, p) => n + p.length, 0))
  aiMasks.reduce((at, p) => (masks.set(p, at), at + p.length), 0)
  const keys = cutsAnything(recipe) ? { maskKey: maskKey(recipe), refinedKey: refinedKey(recipe) } : {}
  return { json: JSON.stringify({ recipe: { ...recipe, ops }, ...keys, ...extra }), masks }
}

function callPrepared(m: EngineModule, name: `_kp_${string}`, p: CutPictureHandle, call: PreparedRecipe) {
  withText(m, call.json, (jp, jl) => withBytes(m, call.masks, (mp, ml) => callEngine(m, name, p.handle, jp, jl, mp, ml)))
}

/** The final RGBA of a prepared recipe on the picture. */
export function renderPrepared(m: EngineModule, p: CutPictureHandle, call: PreparedRecipe): Uint8ClampedArray {
  callPrepared(m, '_kp_cutout_render', p, call)
  const bytes = takeResultBytes(m)
  return new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.byteLength)
}

/** Rectangles {x, y, w, h} of the final RGBA of a prepared recipe (each equal to the full render
 *  there), rows packed, one after the other. */
export function renderRectsPrepared(m: EngineModule, p: CutPictureHandle, call: PreparedRecipe, rects: Int32Array): Uint8ClampedArray {
  withBytes(m, new Uint8Array(rects.buffer, rects.byteOffset, rects.byteLength), (rp) =>
    withText(m, call.json, (jp, jl) =>
      withBytes(m, call.masks, (mp, ml) => callEngine(m, '_kp_cutout_render_rects', p.handle, jp, jl, mp, ml, rp, rects.length / 4)),
    ),
  )
  const bytes = takeResultBytes(m)
  return new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.byteLength)
}

/** The final RGBA of `recipe` on the picture. */
export const renderCut = (m: EngineModule, p: CutPictureHandle, recipe: CutRecipe): Uint8ClampedArray => renderPrepared(m, p, prepareRecipe(recipe))

/** The drafts' preview of a recipe prepared with its `drafts`: the pixels they would remove from the
 *  current render (255), and their share in whole percent. */
export function draftPreviewPrepared(m: EngineModule, p: CutPictureHandle, call: PreparedRecipe): { share: number; mask: Uint8Array } {
  callPrepared(m, '_kp_cutout_draft_preview', p, call)
  return readResult(m, (b) => ({ share: new DataView(b.buffer, b.byteOffset, 4).getUint32(0, true), mask: b.slice(4) }))
}

export const draftPreview = (m: EngineModule, p: CutPictureHandle, recipe: CutRecipe, drafts: readonly ColorOp[]) =>
  draftPreviewPrepared(m, p, prepareRecipe(recipe, { drafts }))
