// One client per worker kind, with the convention every worker follows: the worker starts on the
// first request, every request carries a fresh numeric `id` and its reply the same `id`, replies with
// unknown ids are dropped, a crashed worker fails its pending requests and is re-created by the next
// request, and cancelling terminates it. A client made with `freshPerRequest` runs each request in a
// worker of its own: a new request cancels the one still running, and the worker ends with its reply.

import { EngineError } from './engine'

export type WorkerReply = { type: string; id: number }
export type ErrorReply = { type: 'error'; id: number; message: string; engine?: boolean; code?: string }

/** A request without its id (the client numbers it), kept as a union of its kinds. */
export type WithoutId<T> = T extends unknown ? Omit<T, 'id'> : never

export type WorkerTexts = Readonly<{ failed: string; unexpected: string }>

export type WorkerClientOptions = Readonly<{ freshPerRequest?: boolean }>

/** The worker ran the request and failed it (it did not crash): the same work in the page would
 *  only fail again. Failures of the engine arrive as EngineError, with the user's line; `code`
 *  is the kind of failure when the worker named one. */
export class WorkerRefusal extends Error {
  constructor(message: string, readonly code?: string) {
    super(message)
  }
}

/** The request was cancelled (by `cancel` or, with `freshPerRequest`, by a newer request). */
export class WorkerCancelled extends Error {}

/** A worker's answer to a request that threw `err` (its string `code`, when it has one, travels with it). */
export function errorReply(id: number, err: unknown): ErrorReply {
  const message = err instanceof Error ? err.message : String(err)
  if (err instanceof EngineError) return { type: 'error', id, message, engine: true }
  const code = (err as { code?: unknown } | null)?.code
  return typeof code === 'string' ? { type: 'error', id, message, code } : { type: 'error', id, message }
}

type Pending = { expect: string; resolve: (r: WorkerReply) => void; reject: (e: Error) => void; progress?: (r: WorkerReply) => void }

export class WorkerClient<Req extends { type: string; id: number }, Rep extends WorkerReply> {
  private worker: Worker | null = null
  private nextId = 1
  private pending = new Map<number, Pending>()

  constructor(
    private readonly create: () => Worker,
    private readonly texts: WorkerTexts,
    private readonly options: WorkerClientOptions = {},
  ) {}

  /** `progress`, when given, receives the request's other replies (phases) until the expected one. */
  request<T extends Rep['type']>(
    message: WithoutId<Req>,
    expect: T,
    transfer: Transferable[] = [],
    progress?: (reply: Rep) => void,
  ): Promise<Extract<Rep, { type: T }>> {
    if (this.options.freshPerRequest) this.cancel()
    const worker = this.start()
    const id = this.nextId++
    return new Promise((resolve, reject) => {
      this.pending.set(id, { expect, resolve: resolve as (r: WorkerReply) => void, reject, progress: progress as Pending['progress'] })
      worker.postMessage({ ...message, id }, transfer)
    })
  }

  /** Stops the worker (cancels its work); pending requests fail with `reason`. */
  terminate(reason = this.texts.failed): void {
    this.stop(new Error(reason))
  }

  /** Cancels the pending requests: the worker is terminated and they fail with WorkerCancelled. */
  cancel(reason = 'cancelado'): void {
    this.stop(new WorkerCancelled(reason))
  }

  private stop(failure: Error): void {
    this.worker?.terminate()
    this.worker = null
    const all = [...this.pending.values()]
    this.pending.clear()
    for (const p of all) p.reject(failure)
  }

  private start(): Worker {
    if (this.worker) return this.worker
    const w = this.create()
    w.onmessage = (e: MessageEvent<Rep | ErrorReply>) => this.settle(e.data)
    w.onerror = (e: ErrorEvent) => {
      e.preventDefault()
      this.terminate(e.message || this.texts.failed)
    }
    w.onmessageerror = () => this.terminate(this.texts.failed)
    this.worker = w
    return w
  }

  private settle(reply: Rep | ErrorReply): void {
    const p = this.pending.get(reply?.id)
    if (!p) return
    if (p.progress && reply.type !== 'error' && reply.type !== p.expect) return p.progress(reply)
    this.pending.delete(reply.id)
    const failed = reply.type === 'error' ? (reply as ErrorReply) : null
    if (failed) p.reject(failed.engine ? new EngineError(failed.message) : new WorkerRefusal(failed.message, failed.code))
    else if (reply.type !== p.expect) p.reject(new Error(this.texts.unexpected))
    else p.resolve(reply)
    if (this.options.freshPerRequest && !this.pending.size) this.stop(new Error(this.texts.failed))
  }
}

/** Workers are used when the platform has them (with off-screen canvases and bitmap decoding) and
 *  the user has not switched them off with `kp:halftone-worker` = "off". */
export function workersEnabled(): boolean {
  if (typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined' || typeof createImageBitmap === 'undefined') return false
  try {
    return globalThis.localStorage?.getItem('kp:halftone-worker') !== 'off'
  } catch {
    return true
  }
}

/** Runs `inWorker` when workers are enabled, else (or when the worker fails or cannot start) the
 *  same work in the page; a refusal or a cancellation stands. `label` names the worker in the
 *  console line. */
export async function viaWorkerOrPage<T>(
  inWorker: () => Promise<T>,
  inPage: () => Promise<T>,
  label: string,
  enabled: () => boolean = workersEnabled,
): Promise<T> {
  if (!enabled()) return inPage()
  try {
    return await inWorker()
  } catch (e) {
    if (e instanceof WorkerRefusal || e instanceof EngineError || e instanceof WorkerCancelled) throw e
    console.warn(`${label}: usando a página`, e)
    return inPage()
  }
}
