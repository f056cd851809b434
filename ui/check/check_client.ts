// Runs KolmiCheck off the interface thread. Each analysis gets a fresh worker that answers once and
// is then terminated; a new analysis cancels the running one (its worker is terminated and its
// promise rejects with "Análise cancelada.", which the dialog never shows). When workers are not
// available or switched off (`kp:halftone-worker` = "off"), or the worker cannot start or crashes,
// the same engine call runs in the page 30 ms later.
import type { CheckWorkerReply, CheckWorkerRequest } from '../workers/check_protocol'
import { workersEnabled } from '../engine/worker_client'
import { CHECK_CANCELLED, CHECK_FAILED, type CheckReport, type CheckRequest } from './check_report'

export const IN_PAGE_DELAY_MS = 30

export type CheckClientDeps = Readonly<{
  createWorker: () => Worker // may throw when the platform refuses
  runInPage: (req: CheckRequest) => Promise<CheckReport>
  workersAllowed: () => boolean
  setTimer: (run: () => void, ms: number) => unknown
  clearTimer: (handle: unknown) => void
}>

type Run = {
  id: number
  worker: Worker | null
  timer: unknown
  resolve: (r: CheckReport) => void
  reject: (e: Error) => void
}

const toError = (e: unknown): Error => (e instanceof Error ? e : new Error(String(e)))

export class CheckClient {
  private current: Run | null = null
  private nextId = 1

  constructor(private readonly deps: CheckClientDeps) {}

  /** Analyses `req`; the caller's pixels are copied, never detached. */
  run(req: CheckRequest): Promise<CheckReport> {
    this.cancel()
    return new Promise<CheckReport>((resolve, reject) => {
      const run: Run = { id: this.nextId++, worker: null, timer: null, resolve, reject }
      this.current = run
      if (!this.deps.workersAllowed()) return this.runInPage(run, req)
      try {
        this.startWorker(run, req)
      } catch (e) {
        console.warn('KolmiCheck: worker indisponível, analisando na página', e)
        this.runInPage(run, req)
      }
    })
  }

  /** Stops the running analysis, if any; its promise rejects with "Análise cancelada.". */
  cancel(): void {
    const run = this.current
    if (!run) return
    this.stop(run)
    run.reject(new Error(CHECK_CANCELLED))
  }

  private startWorker(run: Run, req: CheckRequest): void {
    const worker = this.deps.createWorker()
    run.worker = worker
    worker.onmessage = (e: MessageEvent<CheckWorkerReply>) => {
      const reply = e.data
      if (this.current !== run || reply?.id !== run.id) return // a stale answer
      this.stop(run)
      if (reply.type === 'report' && reply.report) run.resolve(reply.report)
      else run.reject(new Error((reply.type === 'error' && reply.error) || CHECK_FAILED))
    }
    const crashed = (e: Event) => {
      e.preventDefault()
      if (this.current !== run) return
      console.warn('KolmiCheck: o worker falhou, analisando na página', e)
      this.runInPage(run, req)
    }
    worker.onerror = crashed
    worker.onmessageerror = crashed
    const copy = req.data.slice() // transferred: the caller keeps its own pixels
    const message: CheckWorkerRequest = {
      type: 'check',
      id: run.id,
      data: copy.buffer as ArrayBuffer,
      w: req.w,
      h: req.h,
      nativeW: req.nativeW,
      nativeH: req.nativeH,
      widthCm: req.widthCm,
      minDetailMm: req.minDetailMm,
    }
    worker.postMessage(message, [message.data])
  }

  private runInPage(run: Run, req: CheckRequest): void {
    run.worker?.terminate()
    run.worker = null
    run.timer = this.deps.setTimer(() => {
      run.timer = null
      this.deps.runInPage(req).then(
        (report) => this.current === run && (this.stop(run), run.resolve(report)),
        (e: unknown) => this.current === run && (this.stop(run), run.reject(toError(e))),
      )
    }, IN_PAGE_DELAY_MS)
  }

  private stop(run: Run): void {
    run.worker?.terminate()
    run.worker = null
    if (run.timer !== null) this.deps.clearTimer(run.timer)
    run.timer = null
    if (this.current === run) this.current = null
  }
}

export function createCheckClient(): CheckClient {
  return new CheckClient({
    createWorker: () => new Worker(new URL('../workers/check.worker.ts', import.meta.url), { type: 'module' }),
    runInPage: async (req) => {
      // Loaded on first use: the page needs the engine only when the worker could not run.
      const [{ runCheck }, { loadEngine }] = await Promise.all([import('./check_engine'), import('../engine/module')])
      return runCheck(await loadEngine(), req)
    },
    workersAllowed: workersEnabled,
    setTimer: (fn, ms) => globalThis.setTimeout(fn, ms),
    clearTimer: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  })
}
