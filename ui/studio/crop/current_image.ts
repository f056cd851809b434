// The current image every tool reads: the working raster, or, with a crop in force, the cropped
// region re-read from the original file at up to 2048 px on its longer side; with the background
// removal applied, its recipe rendered on that image (in the "recorte" worker). The re-read starts
// 140 ms after the crop changes; until it and the removal arrive (or when the file cannot be re-read,
// or for a sample without a file) the region cut out of the working raster stands in. The last
// result is kept, so returning to the same crop and cut does not read or render again.
import { computed, effect, signal } from '@preact/signals'
import { prepareRecipe } from '../../cutout/cutout_engine'
import { renderPictureOnce } from '../../cutout/recorte_client'
import { readRegion } from '../../engine/image_client'
import { REGION_CACHE_MAX_PIXELS } from '../../engine/image_engine'
import type { RasterImage, WorkImage } from '../document/artwork'
import { croppedNativeSize, frameKey, frameToPixels, normalizeFrame, type CropFrame } from '../document/crop_frame'
import { state } from '../store'
import { cutRecord, isEmptyRecipe, type CutRecipe } from '../tools/fundo_record'
import { recordOf } from '../tools/tool_record'

export const REGION_DELAY_MS = 140
export const REGION_SIDE = 2048

export type CurrentImage = Readonly<{
  raster: RasterImage
  native: Readonly<{ w: number; h: number }> // native size of the image or of its cropped region
  fromFile: boolean // the region was re-read from the original file
}>

/** The region of a raster under a frame (the frame-to-pixels rule on the raster's size). */
export function cutRegion(r: RasterImage, f: CropFrame): RasterImage {
  const p = frameToPixels(f, r.width, r.height)
  const data = new Uint8ClampedArray(p.width * p.height * 4)
  for (let y = 0; y < p.height; y++) {
    const from = ((p.top + y) * r.width + p.left) * 4
    data.set(r.data.subarray(from, from + p.width * 4), y * p.width * 4)
  }
  return { width: p.width, height: p.height, data }
}

const current = signal<CurrentImage | null>(null)
export const currentImage = computed(() => current.value)

// The re-read scheduled or in flight, if any: a reader that wants the best image waits for it.
let settling: Promise<void> | null = null

/** The current image once a scheduled re-read has arrived or failed. */
export async function settledCurrentImage(): Promise<CurrentImage | null> {
  while (settling) await settling
  return current.peek() // outside rendering: no subscription
}

const wholeImage = (img: WorkImage): CurrentImage => ({ raster: img.canvas, native: img.native, fromFile: false })

// Recipes are compared by identity: each applied one gets a serial for the cache key.
const recipeSerials = new WeakMap<CutRecipe, number>()
let lastSerial = 0
const recipeKey = (r: CutRecipe | null) => (r ? String(recipeSerials.get(r) ?? (recipeSerials.set(r, ++lastSerial), lastSerial)) : '-')

/** Follows the image, the crop in force and the applied removal; returns the dispose. */
export function watchCurrentImage(): () => void {
  let shown = '' // load key | canonical frame | applied recipe of what `current` holds
  let cached: { key: string; image: CurrentImage } | null = null
  let timer: ReturnType<typeof setTimeout> | undefined
  let settle = () => {} // ends the wait on the scheduled re-read
  const stop = effect(() => {
    const s = state.value
    const img = s.image
    const frame = normalizeFrame(s.cropInForce)
    const cut = recordOf(s.committed, cutRecord)
    const recipe = cut.applied && !isEmptyRecipe(cut.recipe) ? cut.recipe : null
    const key = img ? `${img.key}|${frameKey(frame)}|${recipeKey(recipe)}` : ''
    if (key === shown) return
    shown = key
    clearTimeout(timer)
    settle()
    if (!img) return void (current.value = null)
    if (!frame && !recipe) return void (current.value = wholeImage(img))
    if (cached?.key === key) return void (current.value = cached.image)
    const native = croppedNativeSize(frame, img.native)
    const standIn: CurrentImage = frame ? { raster: cutRegion(img.canvas, frame), native, fromFile: false } : wholeImage(img)
    current.value = standIn
    const file = frame ? img.file : null
    if (!file && !recipe) return
    let done = () => {}
    const mine = new Promise<void>((ok) => (done = ok))
    settling = mine
    settle = () => {
      if (settling === mine) settling = null
      done()
    }
    const reread = (): Promise<CurrentImage> => {
      if (!file || !frame) return Promise.resolve(standIn)
      const cacheKey = img.native.w * img.native.h <= REGION_CACHE_MAX_PIXELS ? String(img.key) : null
      return readRegion(file, frameToPixels(frame, img.native.w, img.native.h), REGION_SIDE, cacheKey).then(
        (r) => ({ raster: { width: r.width, height: r.height, data: new Uint8ClampedArray(r.data) }, native, fromFile: true }),
        (e: unknown) => (console.warn('recorte: o arquivo não foi relido; usando a imagem de trabalho', e), standIn),
      )
    }
    const withCut = async (image: CurrentImage): Promise<CurrentImage> => {
      if (!recipe) return image
      const data = await renderPictureOnce(image.raster, frame, prepareRecipe(recipe))
      return { ...image, raster: { width: image.raster.width, height: image.raster.height, data } }
    }
    timer = setTimeout(
      () => {
        reread()
          .then(withCut)
          .then(
            (image) => {
              if (shown !== key) return // the crop, the cut or the image changed meanwhile
              cached = { key, image }
              current.value = image
            },
            (e: unknown) => console.warn('fundo: a remoção aplicada não foi desenhada na imagem atual', e),
          )
          .finally(() => shown === key && settle())
      },
      file ? REGION_DELAY_MS : 0,
    )
  })
  return () => {
    stop()
    clearTimeout(timer)
    settle()
  }
}
