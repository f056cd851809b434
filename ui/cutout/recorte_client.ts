// The page's side of the cut-out worker ("recorte"), with the page itself as the fallback when
// workers are off or cannot start. The picture handed to `openPicture` is opened again wherever a
// request finds it missing (a restarted worker, the first call in the page).
import { loadEngine, type EngineModule } from '../engine/module'
import { viaWorkerOrPage, WorkerClient } from '../engine/worker_client'
import type { RecorteReply, RecorteRequest } from '../workers/recorte_protocol'
import type { BorderColour, NormFrame, Pixels, PreparedRecipe } from './cutout_engine'
import { borderOfResident, cutoutPng, NOT_OPEN, openResident, previewResident, renderOnce, renderRectsResident, renderResident } from './cut_session'

const client = new WorkerClient<RecorteRequest, RecorteReply>(
  () => new Worker(new URL('../workers/recorte.worker.ts', import.meta.url), { type: 'module' }),
  { failed: 'O recorte parou de responder.', unexpected: 'Resposta inesperada do recorte.' },
)

const wanted = new Map<string, Pixels>()

const copyBuffer = (p: Pixels | Uint8Array | Uint8ClampedArray): ArrayBuffer => {
  const d = 'data' in p ? p.data : p
  return new Uint8Array(d.buffer, d.byteOffset, d.byteLength).slice().buffer
}

/** Makes `pictures` the resident pictures, by key (requests name them by key). */
export function openPictures(pictures: ReadonlyMap<string, Pixels>): void {
  wanted.clear()
  for (const [key, p] of pictures) wanted.set(key, p)
}

const missing = (e: unknown) => e instanceof Error && e.message === NOT_OPEN

function pictureOf(key: string): Pixels {
  const p = wanted.get(key)
  if (!p) throw new Error(NOT_OPEN)
  return p
}

async function withPicture<T>(key: string, inWorker: () => Promise<T>, inPage: (m: EngineModule) => T): Promise<T> {
  const worker = async () => {
    try {
      return await inWorker()
    } catch (e) {
      if (!missing(e)) throw e
      const p = pictureOf(key)
      const rgba = copyBuffer(p)
      await client.request({ type: 'open', key, width: p.width, height: p.height, rgba }, 'opened', [rgba])
      return inWorker()
    }
  }
  const page = async () => {
    const m = await loadEngine()
    try {
      return inPage(m)
    } catch (e) {
      if (!missing(e)) throw e
      openResident(m, key, pictureOf(key))
      return inPage(m)
    }
  }
  return viaWorkerOrPage(worker, page, 'recorte')
}

const message = (c: PreparedRecipe) => ({ json: c.json, masks: c.masks })

/** The final RGBA of a prepared recipe on the picture `key`. */
export const renderRecipe = (key: string, call: PreparedRecipe): Promise<Uint8ClampedArray> =>
  withPicture(
    key,
    async () => new Uint8ClampedArray((await client.request({ type: 'render', key, call: message(call) }, 'rendered')).rgba),
    (m) => renderResident(m, key, call),
  )

/** The final RGBA of a recipe prepared with `withAlpha`, and the final alpha its colours were made for. */
export async function renderRecipeWithAlpha(key: string, call: PreparedRecipe, pixels: number): Promise<{ rgba: Uint8ClampedArray; alpha: Uint8Array }> {
  const both = await renderRecipe(key, call)
  return { rgba: both.subarray(0, pixels * 4), alpha: new Uint8Array(both.buffer, both.byteOffset + pixels * 4, pixels) }
}

/** Rectangles {x, y, w, h} (four numbers each) of the final RGBA, rows packed, one after the other. */
export const renderRects = (key: string, call: PreparedRecipe, rects: Int32Array): Promise<Uint8ClampedArray> =>
  withPicture(
    key,
    async () => new Uint8ClampedArray((await client.request({ type: 'rects', key, call: message(call), rects }, 'rects')).rgba),
    (m) => renderRectsResident(m, key, call, rects),
  )

/** The drafts' preview (a recipe prepared with its `drafts`). */
export const previewDrafts = (key: string, call: PreparedRecipe): Promise<{ share: number; mask: Uint8Array }> =>
  withPicture(
    key,
    async () => {
      const r = await client.request({ type: 'preview', key, call: message(call) }, 'preview')
      return { share: r.share, mask: new Uint8Array(r.mask) }
    },
    (m) => previewResident(m, key, call),
  )

/** The border colour detection on the picture `key`. */
export const detectBorder = (key: string): Promise<BorderColour | null> =>
  withPicture(key, async () => (await client.request({ type: 'border', key }, 'border')).border, (m) => borderOfResident(m, key))

/** The recipe rendered once on `picture` (a region under `frame` when cropped). */
export const renderPictureOnce = (picture: Pixels, frame: NormFrame | null, call: PreparedRecipe): Promise<Uint8ClampedArray> =>
  viaWorkerOrPage(
    async () => {
      const rgba = copyBuffer(picture)
      const r = await client.request({ type: 'once', width: picture.width, height: picture.height, rgba, frame, call: message(call) }, 'once', [rgba])
      return new Uint8ClampedArray(r.rgba)
    },
    async () => renderOnce(await loadEngine(), picture, frame, call),
    'recorte',
  )

/** The background-free PNG of `picture` (a region under `frame` when cropped). */
export const cutoutPngOf = (picture: Pixels, frame: NormFrame | null, call: PreparedRecipe): Promise<Uint8Array> =>
  viaWorkerOrPage(
    async () => {
      const rgba = copyBuffer(picture)
      const r = await client.request({ type: 'png', width: picture.width, height: picture.height, rgba, frame, call: message(call) }, 'png', [rgba])
      return new Uint8Array(r.png)
    },
    async () => cutoutPng(await loadEngine(), picture, frame, call),
    'recorte',
  )

/** Stops the worker's work (a new picture): pending requests fail as cancelled. */
export function cancelRecorte(): void {
  client.cancel()
}
