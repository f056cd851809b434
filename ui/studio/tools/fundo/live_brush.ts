// The erase and restore brushes painted live on the shown result of "Remover fundo". The stroke is
// stamped into the final alpha kept in the page's engine module (the renderer's own dabs, so the
// alpha is exact), copied into the shown RGBA's alpha and repainted over its rectangle only (the
// tiles under it while painting, live_canvas.ts). Each finished stroke keeps its rectangle's alpha
// before and after (the stroke cache, at most 160 MiB), so undo and redo of a stroke write it back
// without a render. The colours that depend on the alpha around an edge (halo removal) are rendered
// again afterwards, in tiles of the changed area, by the "recorte" worker in idle time, and written
// into the shown RGBA when the recipe is still the one they were rendered for.
import { signal } from '@preact/signals'
import { closeBrush, finishBrush, openBrush, paintBrush, resetBrush, writeBrush, type BrushHandle, type PixelRect, type StrokeChange } from '../../../cutout/brush_engine'
import type { PreparedRecipe } from '../../../cutout/cutout_engine'
import type { BrushStroke, CutRecipe } from '../../../cutout/recipe'
import { renderRects } from '../../../cutout/recorte_client'
import { loadEngine, type EngineModule } from '../../../engine/module'
import type { RasterImage } from '../../document/artwork'
import { liveCanvas, type LiveCanvas } from './live_canvas'

export const STROKE_CACHE_BYTES = 160 * 1024 * 1024
export const HALO_TILE = 192
const CHANGE_BLOCK = 16
const IDLE_DEADLINE_MS = 1500
const STROKE_WAIT_MS = 120
const INPUT_QUIET_MS = 140
const SYNC_SHARE = 0.04

/** What the halo tiles need from the tool: the recipe shown, where it renders (null while its
 *  source picture is not ready), whether a stroke is being painted, and what to do when done. */
export type LiveBrushHost = Readonly<{
  recipe: () => CutRecipe
  target: () => Readonly<{ key: string; call: PreparedRecipe }> | null
  stroking: () => boolean
  settled: (shown: RasterImage) => void
}>

type Shown = { raster: RasterImage; canvas: LiveCanvas }

export type LiveBrush = ReturnType<typeof createLiveBrush>

/** A change in the shown picture the stage repaints for (the live canvas changed in place). */
export const liveRepaints = signal(0)
/** Halo tiles waiting or being rendered (0: the shown picture is settled). */
export const haloTiles = signal(0)

const intersects = (a: PixelRect, b: PixelRect) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h

function grown(r: PixelRect, by: number, width: number, height: number): PixelRect {
  const x = Math.max(0, r.x - by)
  const y = Math.max(0, r.y - by)
  return { x, y, w: Math.min(width, r.x + r.w + by) - x, h: Math.min(height, r.y + r.h + by) - y }
}

/** The blocks of a stroke's rectangle where its alpha changed. */
function changedBlocks(c: StrokeChange): PixelRect[] {
  const blocks: PixelRect[] = []
  for (let by = 0; by < c.h; by += CHANGE_BLOCK)
    for (let bx = 0; bx < c.w; bx += CHANGE_BLOCK) {
      const w = Math.min(CHANGE_BLOCK, c.w - bx)
      const h = Math.min(CHANGE_BLOCK, c.h - by)
      let changed = false
      for (let y = by; y < by + h && !changed; y++)
        for (let i = y * c.w + bx, end = i + w; i < end; i++)
          if (c.before[i] !== c.after[i]) {
            changed = true
            break
          }
      if (changed) blocks.push({ x: c.x + bx, y: c.y + by, w, h })
    }
  return blocks
}

export function createLiveBrush(host: LiveBrushHost) {
  let m: EngineModule | null = null
  let brush: BrushHandle | null = null
  let brushFor: RasterImage | null = null // the picture whose own alpha the brush restores
  let opening: Promise<void> | null = null
  let shown: Shown | null = null
  let painted = -1 // index of the last point of the stroke in progress already painted
  const cache = new Map<BrushStroke, StrokeChange>()
  let cacheBytes = 0
  let queue: PixelRect[] = []
  let slice: { cancel: () => void } | null = null
  let inFlight: readonly PixelRect[] = []
  const counted = () => (haloTiles.value = queue.length + inFlight.length)
  let lastInput = 0
  const noteInput = () => (lastInput = performance.now())
  if (typeof window !== 'undefined')
    for (const type of ['pointermove', 'wheel', 'keydown']) window.addEventListener(type, noteInput, { capture: true, passive: true })

  /** Writes alpha rows into the shown RGBA's alpha and repaints that rectangle. */
  function showAlpha(r: PixelRect, alpha: Uint8Array): void {
    if (!shown) return
    const { data, width } = shown.raster
    for (let y = 0; y < r.h; y++) {
      let at = ((r.y + y) * width + r.x) * 4 + 3
      for (let i = y * r.w, end = i + r.w; i < end; i++, at += 4) data[at] = alpha[i]
    }
    repaint(r)
  }

  function repaint(r: PixelRect): void {
    shown?.canvas.changed(r)
  }

  function forgetShown(): void {
    shown = null
    painted = -1
    dropQueue()
  }

  function dropQueue(): void {
    queue = []
    slice?.cancel()
    slice = null
    counted()
  }

  function schedule(delay: number | null): void {
    if (slice) return
    if (delay !== null) {
      const t = setTimeout(() => runSlice(false), delay)
      slice = { cancel: () => clearTimeout(t) }
    } else if (typeof requestIdleCallback === 'function') {
      const t = requestIdleCallback((d) => runSlice(d.didTimeout), { timeout: IDLE_DEADLINE_MS })
      slice = { cancel: () => cancelIdleCallback(t) }
    } else {
      const t = requestAnimationFrame(() => runSlice(false))
      slice = { cancel: () => cancelAnimationFrame(t) }
    }
  }

  /** Renders every queued tile in one request; its answer is written only while the recipe and the
   *  shown picture are still the ones it was rendered for (else the tiles wait for the next slice). */
  function runSlice(expired: boolean, now = false): void {
    slice = null
    if (!shown || !queue.length || inFlight.length) return
    if (host.stroking()) return schedule(STROKE_WAIT_MS)
    if (!now && !expired && performance.now() - lastInput < INPUT_QUIET_MS) return schedule(INPUT_QUIET_MS)
    const target = host.target()
    if (!target) return void (queue = [], counted())
    const tiles = queue
    queue = []
    const recipe = host.recipe()
    const on = shown
    inFlight = tiles
    renderRects(target.key, target.call, Int32Array.from(tiles.flatMap((t) => [t.x, t.y, t.w, t.h]))).then(
      (rgba) => {
        inFlight = []
        if (shown !== on) return void (counted(), queue.length && schedule(null))
        if (host.recipe() !== recipe || host.stroking()) {
          queue = [...tiles, ...queue]
          return schedule(null)
        }
        const { data, width } = on.raster
        let at = 0
        for (const t of tiles) {
          for (let y = 0; y < t.h; y++, at += t.w * 4) data.set(rgba.subarray(at, at + t.w * 4), ((t.y + y) * width + t.x) * 4)
          repaint(t)
        }
        liveRepaints.value++
        counted()
        if (queue.length) schedule(null)
        else host.settled(on.raster)
      },
      (e: unknown) => {
        inFlight = []
        queue = []
        counted()
        console.warn('fundo: as bordas do pincel não foram desenhadas', e)
      },
    )
  }

  function cacheChange(s: BrushStroke, c: StrokeChange): void {
    cache.set(s, c)
    cacheBytes += c.before.length + c.after.length
    for (const [old, entry] of cache) {
      if (cacheBytes <= STROKE_CACHE_BYTES || cache.size <= 1) break
      cache.delete(old)
      cacheBytes -= entry.before.length + entry.after.length
    }
  }

  /** The tiles of `r` grown by the reach; with a stroke's change, only those whose neighbourhood
   *  holds a block where the alpha changed. */
  function queueHaloRender(r: PixelRect, sync: boolean, change: StrokeChange | null): void {
    if (!brush || !shown) return
    const { width, height } = shown.raster
    const area = grown(r, brush.reach, width, height)
    const blocks = change ? changedBlocks(change) : null
    const tiles: PixelRect[] = []
    for (let y = area.y; y < area.y + area.h; y += HALO_TILE)
      for (let x = area.x; x < area.x + area.w; x += HALO_TILE) {
        const tile = { x, y, w: Math.min(HALO_TILE, area.x + area.w - x), h: Math.min(HALO_TILE, area.y + area.h - y) }
        const near = grown(tile, brush.reach, width, height)
        if (!blocks || blocks.some((b) => intersects(near, b))) tiles.push(tile)
      }
    if (!tiles.length) return
    queue.push(...tiles)
    counted()
    if (sync) {
      slice?.cancel()
      runSlice(true, true)
    } else schedule(null)
  }

  return {
    /** Loads the engine on the page and opens `picture`'s own alpha (once per picture). */
    prepare(picture: RasterImage): Promise<void> {
      if (brushFor === picture) return opening ?? Promise.resolve()
      brushFor = picture
      forgetShown()
      cache.clear()
      cacheBytes = 0
      opening = loadEngine().then((engine) => {
        if (brushFor !== picture) return
        m = engine
        if (brush) closeBrush(engine, brush)
        brush = openBrush(engine, picture)
        opening = null
      })
      return opening
    },

    /** Whether strokes can be painted live on `picture`. */
    ready: (picture: RasterImage) => brushFor === picture && !!brush,

    /** The shown RGBA the live canvas holds, when `raster` is it. */
    canvasFor: (raster: RasterImage | null | undefined) => (shown && shown.raster === raster ? shown.canvas : null),

    /** Makes a render (with its final alpha, or none when it is the picture's own) the shown picture
     *  painted on: a copy the brush owns. Answers the raster now shown. */
    adopt(raster: RasterImage, alpha: Uint8Array | null): RasterImage {
      if (shown?.raster === raster) return raster
      if (!m || !brush) throw new Error('live_brush: o pincel não foi preparado')
      forgetShown()
      const copy: RasterImage = { width: raster.width, height: raster.height, data: raster.data.slice() }
      let live = alpha
      if (!live) {
        live = new Uint8Array(raster.width * raster.height)
        for (let i = 0; i < live.length; i++) live[i] = raster.data[i * 4 + 3]
      }
      resetBrush(m, brush, live)
      shown = { raster: copy, canvas: liveCanvas(copy) }
      return copy
    },

    /** The shown picture painted on, if any. */
    shown: () => shown?.raster ?? null,

    /** Paints the points of the stroke in progress not painted yet. */
    paint(s: BrushStroke): void {
      if (!m || !brush || !shown) return
      const n = s.pts.length / 2
      if (painted >= n - 1) return
      const r = paintBrush(m, brush, s, painted + 1)
      painted = n - 1
      if (r) {
        showAlpha(r, r.alpha)
        liveRepaints.value++
      }
    },

    /** Ends the stroke in progress: what it changed (kept in the stroke cache under `stored`, the
     *  stroke as the recipe holds it), its halo tiles queued. */
    finish(stored: BrushStroke | null): StrokeChange | null {
      painted = -1
      if (!m || !brush) return null
      const change = finishBrush(m, brush)
      if (change && stored) {
        cacheChange(stored, change)
        queueHaloRender(change, false, change)
      }
      return change
    },

    /** Undo or redo of one stroke without a render: true when the shown picture was updated. */
    strokeFastPath(from: CutRecipe, to: CutRecipe, sourceReady: boolean): boolean {
      if (!m || !brush || !shown || painted >= 0 || !sourceReady) return false
      if (from.ops !== to.ops || from.refine !== to.refine || from.enhance !== to.enhance) return false
      const undoing = from.strokes.length === to.strokes.length + 1
      if (!undoing && to.strokes.length !== from.strokes.length + 1) return false
      const [longer, shorter] = undoing ? [from.strokes, to.strokes] : [to.strokes, from.strokes]
      if (!shorter.every((s, i) => longer[i] === s)) return false
      const change = cache.get(longer[longer.length - 1])
      if (!change) return false
      const alpha = undoing ? change.before : change.after
      writeBrush(m, brush, change, alpha)
      showAlpha(change, alpha)
      liveRepaints.value++
      const { width, height } = shown.raster
      queueHaloRender(change, change.w * change.h < SYNC_SHARE * width * height, change)
      return true
    },

    /** A full render replaces the shown picture: the tiles waiting for it are dropped. */
    discardHalo: dropQueue,

    /** Another picture: everything is dropped. */
    reset(): void {
      forgetShown()
      cache.clear()
      cacheBytes = 0
      if (m && brush) closeBrush(m, brush)
      brush = null
      brushFor = null
      opening = null
    },

    /** Bytes held by the stroke cache. */
    cacheBytes: () => cacheBytes,
  }
}
