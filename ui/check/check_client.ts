// Runs KolmiCheck off the interface thread through the shared worker client, with a fresh worker
// per analysis: a new analysis cancels the running one (its worker is terminated and its promise
// rejects with "Análise cancelada.", which the dialog never shows). When workers are not available
// or switched off (`kp:halftone-worker` = "off"), or the worker cannot start or crashes, the same
// engine call runs in the page 30 ms later.
import type { CheckWorkerReply, CheckWorkerRequest } from '../workers/check_protocol'
import { viaWorkerOrPage, WorkerClient, workersEnabled, WorkerRefusal } from '../engine/worker_client'
import { CHECK_CANCELLED, CHECK_FAILED, type CheckReport, type CheckRequest } from './check_report'

export const IN_PAGE_DELAY_MS = 30

export type CheckClientDeps = Readonly<{
  createWorker: () => Worker // may throw when the platform refuses
  runInPage: (req: CheckRequest) => Promise<CheckReport>
  workersAllowed: () => boolean
  setTimer: (run: () => void, ms: number) => unknown
  clearTimer: (handle: unknown) => void
}>

const TEXTS = { failed: 'O worker do KolmiCheck falhou.', unexpected: CHECK_FAILED }

export class CheckClient {
  private readonly worker: WorkerClient<CheckWorkerRequest, CheckWorkerReply>
  private stopCurrent: (() => void) | null = null

  constructor(private readonly deps: CheckClientDeps) {
    this.worker = new WorkerClient(deps.createWorker, TEXTS, { freshPerRequest: true })
  }

  /** Analyses `req`; the caller's pixels are copied, never detached. */
  run(req: CheckRequest): Promise<CheckReport> {
    this.cancel()
    let cancelled = false
    let timer: unknown = null
    return new Promise<CheckReport>((resolve, reject) => {
      this.stopCurrent = () => {
        cancelled = true
        if (timer !== null) this.deps.clearTimer(timer)
        this.worker.cancel(CHECK_CANCELLED)
        reject(new Error(CHECK_CANCELLED))
      }
      const inPage = () =>
        new Promise<CheckReport>((ok, fail) => {
          if (cancelled) return
          timer = this.deps.setTimer(() => void this.deps.runInPage(req).then(ok, fail), IN_PAGE_DELAY_MS)
        })
      viaWorkerOrPage(() => this.inWorker(req), inPage, 'KolmiCheck', this.deps.workersAllowed).then(
        (report) => !cancelled && (this.stopCurrent = null, resolve(report)),
        (e: unknown) => !cancelled && (this.stopCurrent = null, reject(e instanceof Error ? e : new Error(String(e)))),
      )
    })
  }

  /** Stops the running analysis, if any; its promise rejects with "Análise cancelada.". */
  cancel(): void {
    const stop = this.stopCurrent
    this.stopCurrent = null
    stop?.()
  }

  private async inWorker(req: CheckRequest): Promise<CheckReport> {
    const data = req.data.slice().buffer as ArrayBuffer // transferred: the caller keeps its own pixels
    const message = { type: 'check' as const, data, w: req.w, h: req.h, nativeW: req.nativeW, nativeH: req.nativeH, widthCm: req.widthCm, minDetailMm: req.minDetailMm, vector: req.vector }
    try {
      const reply = await this.worker.request(message, 'report', [data])
      if (!reply.report) throw new WorkerRefusal(CHECK_FAILED)
      return reply.report
    } catch (e) {
      if (e instanceof WorkerRefusal && !e.message) throw new WorkerRefusal(CHECK_FAILED)
      throw e
    }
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
