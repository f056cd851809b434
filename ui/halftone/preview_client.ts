// The live preview's side of the halftone plan worker: sources registered once per source object,
// builds that supersede each other (only the latest answer is used), windows of the latest plan for
// the exact view and its mask, and the same work on the interface thread when workers cannot run or failed.
import { EngineError } from '../engine/engine'
import { loadEngine } from '../engine/module'
import type { ExportSize, PaintWindow, PlanRaster, PreviewData, PreviewReply, PreviewRequest, PreviewSource, PreviewTiming } from '../workers/halftone_protocol'
import { planHost, SOURCE_MISSING, type PlanHost } from './preview_engine'

export const SUPERSEDED = 'Pedido substituído por um mais novo.'
export const WORKER_FAILED = 'O worker do Halftone falhou.'
export const PAGE_FALLBACK = 'Halftone: o worker falhou; calculando na página.'

/** A request replaced by a newer one: never shown, the caller ignores it. */
export class Superseded extends Error {
  constructor() {
    super(SUPERSEDED)
  }
}

/** Where a plan lives: its windows and print files are asked from the same place. */
export type PlanPlace = 'worker' | 'page'

export type Built = Readonly<{ data: PreviewData; timing: PreviewTiming; place: PlanPlace }>

type Pending = { build: boolean; resolve: (r: PreviewReply) => void; reject: (e: Error) => void }
type Ask = Exclude<PreviewRequest, { type: 'source' } | { type: 'drop' }>

/** The worker is used when workers and WebAssembly exist and `kp:halftone-worker` is not "off". */
export function previewWorkerAllowed(): boolean {
  if (typeof Worker === 'undefined' || typeof WebAssembly === 'undefined') return false
  try {
    return globalThis.localStorage?.getItem('kp:halftone-worker') !== 'off'
  } catch {
    return true
  }
}

export function previewWorkerClient(create: () => Worker) {
  let worker: Worker | null = null
  let counter = 0
  let latest = 0
  const pending = new Map<number, Pending>()
  let sids = new WeakMap<PreviewSource, number>()
  let nextSid = 1
  let current: PreviewSource | null = null

  const rejectWhere = (which: (p: Pending) => boolean, error: () => Error) => {
    for (const [id, p] of [...pending]) {
      if (!which(p)) continue
      pending.delete(id)
      p.reject(error())
    }
  }
  const forget = () => {
    sids = new WeakMap()
    current = null
  }
  const fail = (message: string) => {
    worker?.terminate()
    worker = null
    forget()
    rejectWhere(() => true, () => new Error(message))
  }
  const settle = (r: PreviewReply) => {
    const p = pending.get(r.id)
    if (!p) return
    pending.delete(r.id)
    if (r.type === 'superseded' || (p.build && r.id !== latest)) p.reject(new Superseded())
    else if (r.type === 'error') p.reject(r.engine ? new EngineError(r.message) : new Error(r.message))
    else p.resolve(r)
  }
  const start = (): Worker => {
    if (worker) return worker
    const w = create()
    w.onmessage = (e: MessageEvent<PreviewReply>) => settle(e.data)
    w.onerror = (e: ErrorEvent) => {
      e.preventDefault()
      fail(e.message || WORKER_FAILED)
    }
    w.onmessageerror = () => fail(WORKER_FAILED)
    worker = w
    return w
  }
  const ask = <T extends PreviewReply['type']>(message: Ask, build = false): Promise<Extract<PreviewReply, { type: T }>> => {
    const w = start()
    return new Promise((resolve, reject) => {
      pending.set(message.id, { build, resolve: resolve as Pending['resolve'], reject })
      w.postMessage(message)
    })
  }
  /** The source's id in the worker, posting it (a copy: the caller keeps its pixels) when new. */
  const sidOf = (w: Worker, source: PreviewSource): number => {
    const known = sids.get(source)
    if (known !== undefined) return known
    const sid = nextSid++
    if (current) {
      w.postMessage({ type: 'drop', sid: sids.get(current) })
      sids.delete(current)
    }
    const data = source.raster.data.slice(0)
    w.postMessage({ type: 'source', sid, src: { ...source, raster: { ...source.raster, data } } } satisfies PreviewRequest, [data])
    sids.set(source, sid)
    current = source
    return sid
  }
  const buildOnce = (source: PreviewSource, settings: string, heightCm: number, window: PaintWindow | null) => {
    const w = start()
    const id = ++counter
    latest = id
    rejectWhere((p) => p.build, () => new Superseded())
    return ask<'done'>({ type: 'build', id, sid: sidOf(w, source), settings, heightCm, window }, true)
  }

  return {
    /** The plan of `settings` on `source`, painted for `window` (its whole preview raster without
     *  one); a worker that lost the source gets it again once. */
    async build(source: PreviewSource, settings: string, heightCm: number, window: PaintWindow | null = null) {
      try {
        return await buildOnce(source, settings, heightCm, window)
      } catch (e) {
        if (!(e instanceof Error) || e.message !== SOURCE_MISSING) throw e
        sids.delete(source)
        if (current === source) current = null
        return buildOnce(source, settings, heightCm, window)
      }
    },
    paint: (pid: number, window: PaintWindow) => ask<'painted'>({ type: 'paint', id: ++counter, pid, window }).then((r) => r.raster),
    mask: (pid: number) => ask<'mask'>({ type: 'mask', id: ++counter, pid }).then((r) => r.raster),
    png: (pid: number, dpi: number) => ask<'plan-png'>({ type: 'plan-png', id: ++counter, pid, dpi }),
    svg: (pid: number, maxDots: number) => ask<'plan-svg'>({ type: 'plan-svg', id: ++counter, pid, maxDots }),
    dtf: () => ask<'dtf'>({ type: 'dtf', id: ++counter }).then((r) => new Uint8Array(r.png)),
    /** No outstanding build can be the latest any more. */
    cancel(): void {
      latest = ++counter
      rejectWhere((p) => p.build, () => new Superseded())
    },
    dispose(): void {
      this.cancel()
      worker?.terminate()
      worker = null
      forget()
      rejectWhere(() => true, () => new Superseded())
    },
    /** Builds posted and not answered yet (running or waiting in the worker). */
    outstanding: () => [...pending.values()].filter((p) => p.build).length,
  }
}

export type PreviewWorkerClient = ReturnType<typeof previewWorkerClient>

// The interface thread's host, for the fallback: its own sources by source object.
let pageHost: Promise<PlanHost> | null = null
let pageSids = new WeakMap<PreviewSource, number>()
let pageCurrent: PreviewSource | null = null
let pageNextSid = 1
const pageHostNow = () => (pageHost ??= loadEngine().then(planHost))

export async function buildInPage(source: PreviewSource, settings: string, heightCm: number, window: PaintWindow | null = null): Promise<Built> {
  const h = await pageHostNow()
  let sid = pageSids.get(source)
  if (sid === undefined || !h.has(sid)) {
    if (pageCurrent) h.drop(pageSids.get(pageCurrent) ?? 0)
    sid = pageNextSid++
    h.add(sid, source)
    pageSids.set(source, sid)
    pageCurrent = source
  }
  return { ...h.build(sid, settings, heightCm, window), place: 'page' }
}

/** Forgets the page's sources (the workspace closed). */
export function releasePage(): void {
  void pageHost?.then((h) => h.held().forEach(h.drop))
  pageSids = new WeakMap()
  pageCurrent = null
}

export const pageWindow = async (pid: number, w: PaintWindow): Promise<PlanRaster> => (await pageHostNow()).paint(pid, w)
export const pageMask = async (pid: number): Promise<PlanRaster> => (await pageHostNow()).mask(pid)
export const pagePng = async (pid: number, dpi: number): Promise<{ png: Uint8Array; size: ExportSize }> => (await pageHostNow()).png(pid, dpi)
export const pageSvg = async (pid: number, maxDots: number) => (await pageHostNow()).svg(pid, maxDots)

export const isSuperseded = (e: unknown) => e instanceof Superseded
