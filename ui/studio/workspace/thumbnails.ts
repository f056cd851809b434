// Small pictures of versions (80 × 80, for the version panel and the active tab) and of inactive
// tabs (72 px wide, from their files; an SVG drawn by the engine from its sanitised document). Made off the critical path: versions 300 ms after a change,
// tabs 400 ms after they appear and one at a time. Each is a PNG object URL, revoked when dropped.
import { computed, effect, signal } from '@preact/signals'
import { decodeSvgImage } from '../../engine/image_client'
import type { RasterImage } from '../document/artwork'
import { frameKey, frameToPixels } from '../document/crop_frame'
import type { ArtworkTab, Studio } from '../document/studio'
import { isSvgFile } from '../open_image'
import { state } from '../store'
import { cutRecord } from '../tools/fundo_record'
import { cropRecord } from '../tools/recorte_record'
import { recordOf } from '../tools/tool_record'

export const VERSION_THUMB_SIDE = 80
export const TAB_THUMB_WIDTH = 72
export const TAB_THUMB_MAX_BYTES = 25 * 1024 * 1024
const TAB_TYPES = /^image\/(png|jpeg|webp|gif)$/

const versionThumbs = signal<ReadonlyMap<string, string>>(new Map())
const tabThumbs = signal<ReadonlyMap<number, { file: File; url: string }>>(new Map())

export const versionThumbKey = (loadKey: number, versionId: number) => `${loadKey}:${versionId}`
export const versionThumb = (loadKey: number, versionId: number) => versionThumbs.value.get(versionThumbKey(loadKey, versionId)) ?? null

/** The tab's picture: the active tab shows its active version (or its first); others their file. */
export const tabThumb = (s: Studio, tab: ArtworkTab) => {
  if (tab.id === s.activeTab && s.image && s.versions) {
    return versionThumb(s.image.key, s.versions.active) ?? versionThumb(s.image.key, s.versions.list[0].id)
  }
  const t = tabThumbs.value.get(tab.id)
  return t && t.file === tab.file ? t.url : null
}

async function rasterPng(r: RasterImage, region: { left: number; top: number; width: number; height: number }, w: number, h: number): Promise<string> {
  const src = new OffscreenCanvas(r.width, r.height)
  src.getContext('2d')!.putImageData(new ImageData(r.data as Uint8ClampedArray<ArrayBuffer>, r.width, r.height), 0, 0)
  const out = new OffscreenCanvas(w, h)
  const ctx = out.getContext('2d')!
  ctx.imageSmoothingQuality = 'high'
  ctx.drawImage(src, region.left, region.top, region.width, region.height, 0, 0, w, h)
  return URL.createObjectURL(await out.convertToBlob({ type: 'image/png' }))
}

function fit(w: number, h: number, side: number): [number, number] {
  const s = Math.min(1, side / Math.max(w, h))
  return [Math.max(1, Math.round(w * s)), Math.max(1, Math.round(h * s))]
}

/** The smallest pyramid level still at least `side` px on its longer side. */
function levelAtLeast(levels: readonly RasterImage[], side: number): RasterImage {
  let best = levels[0]
  for (const l of levels) if (Math.max(l.width, l.height) >= side) best = l
  return best
}

async function makeVersionThumbs(s: Studio): Promise<void> {
  const img = s.image
  const v = s.versions
  if (!img || !v) return
  const src = levelAtLeast(img.levels.length ? img.levels : [img.canvas], VERSION_THUMB_SIDE * 2)
  const jobs: [string, RasterImage, ReturnType<typeof frameToPixels>][] = []
  const first = v.list[0]
  const whole = { left: 0, top: 0, width: src.width, height: src.height }
  if (!versionThumbs.peek().has(versionThumbKey(img.key, first.id))) jobs.push([versionThumbKey(img.key, first.id), src, whole])
  const active = v.list.find((x) => x.id === v.active)
  // The current image is known here only without a removal in use (its result is the removal tool's).
  const frame = active && recordOf(active.records, cropRecord)
  if (active && active.id !== first.id && !recordOf(active.records, cutRecord).applied && frameKey(frame) === frameKey(s.cropInForce)) {
    const region = frame ? frameToPixels(frame, src.width, src.height) : whole
    if (!versionThumbs.peek().has(versionThumbKey(img.key, active.id))) jobs.push([versionThumbKey(img.key, active.id), src, region])
  }
  for (const [key, raster, region] of jobs) {
    const [w, h] = fit(region.width, region.height, VERSION_THUMB_SIDE)
    const url = await rasterPng(raster, region, w, h)
    if (state.peek().image?.key !== img.key) return URL.revokeObjectURL(url) // another image by now
    versionThumbs.value = new Map(versionThumbs.peek()).set(key, url)
  }
}

async function svgTabThumb(file: File): Promise<string> {
  const d = await decodeSvgImage(file, TAB_THUMB_WIDTH)
  const l = d.levels[0]
  const whole = { left: 0, top: 0, width: l.w, height: l.h }
  return rasterPng({ width: l.w, height: l.h, data: new Uint8ClampedArray(l.data) }, whole, l.w, l.h)
}

async function makeTabThumb(tab: ArtworkTab): Promise<string | null> {
  const svg = isSvgFile(tab.file)
  if ((!svg && !TAB_TYPES.test(tab.file.type)) || tab.file.size > TAB_THUMB_MAX_BYTES) return null
  try {
    if (svg) return await svgTabThumb(tab.file)
    const bmp = await createImageBitmap(tab.file)
    const w = TAB_THUMB_WIDTH
    const h = Math.max(1, Math.round((bmp.height / bmp.width) * w))
    const out = new OffscreenCanvas(w, h)
    const ctx = out.getContext('2d')!
    ctx.imageSmoothingQuality = 'high'
    ctx.drawImage(bmp, 0, 0, w, h)
    bmp.close()
    return URL.createObjectURL(await out.convertToBlob({ type: 'image/png' }))
  } catch {
    return null // a thumbnail is a nicety: failures are ignored
  }
}

const loadKey = computed(() => state.value.image?.key ?? null)

/** Starts the thumbnail makers; returns their dispose. */
export function watchThumbnails(): () => void {
  let versionTimer: ReturnType<typeof setTimeout> | undefined
  let tabTimer: ReturnType<typeof setTimeout> | undefined
  let tabBusy = false
  const stopKey = effect(() => {
    loadKey.value
    // A new image: the old version thumbnails go (their key can never come back).
    const old = versionThumbs.peek()
    for (const url of old.values()) URL.revokeObjectURL(url)
    if (old.size) versionThumbs.value = new Map()
  })
  const stopVersions = effect(() => {
    const s = state.value
    clearTimeout(versionTimer)
    versionTimer = setTimeout(() => void makeVersionThumbs(s), 300)
  })
  const nextTab = () => {
    if (tabBusy) return
    const s = state.peek()
    const have = tabThumbs.peek()
    const tab = s.tabs.find((t) => t.id !== s.activeTab && have.get(t.id)?.file !== t.file)
    if (!tab) return
    tabBusy = true
    void makeTabThumb(tab).then((url) => {
      tabBusy = false
      const map = new Map(tabThumbs.peek())
      const prev = map.get(tab.id)
      if (prev) URL.revokeObjectURL(prev.url)
      // A failed thumbnail is remembered as an empty URL so the same file is not tried again.
      map.set(tab.id, { file: tab.file, url: url ?? '' })
      tabThumbs.value = map
      tabTimer = setTimeout(nextTab, 0)
    })
  }
  const stopTabs = effect(() => {
    const s = state.value
    const live = new Set(s.tabs.map((t) => t.id))
    const map = tabThumbs.peek()
    if ([...map.keys()].some((id) => !live.has(id))) {
      const kept = new Map([...map].filter(([id, t]) => live.has(id) || (URL.revokeObjectURL(t.url), false)))
      tabThumbs.value = kept
    }
    clearTimeout(tabTimer)
    tabTimer = setTimeout(nextTab, 400)
  })
  return () => {
    clearTimeout(versionTimer)
    clearTimeout(tabTimer)
    stopKey()
    stopVersions()
    stopTabs()
  }
}
