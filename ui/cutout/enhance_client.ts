// The page's side of "Melhorar imagem": the denoised picture for the live preview, computed by the
// "melhorar-imagem" worker (kept between runs). Posting a new run cancels the one still pending (its
// worker is stopped and its promise fails with "Melhoria cancelada."). Without workers (or with them
// switched off) the same engine call runs in the page.
import type { MelhorarReply, MelhorarRequest } from '../workers/melhorar_protocol'
import { EngineError } from '../engine/engine'
import { loadEngine } from '../engine/module'
import { WorkerCancelled, WorkerClient, WorkerRefusal, workersEnabled } from '../engine/worker_client'
import { enhancePicture, type Pixels } from './cutout_engine'
import type { EnhanceSettings } from './recipe'

export const ENHANCE_CANCELLED = 'Melhoria cancelada.'
export const ENHANCE_START_FAILED = 'O processamento da melhoria falhou ao iniciar.'
export const ENHANCE_FAILED = 'Falha ao melhorar a imagem.'

export type EnhanceClientDeps = Readonly<{
  createWorker: () => Worker // may throw when the platform refuses
  runInPage: (image: Pixels, enhance: EnhanceSettings) => Promise<Uint8ClampedArray>
  workersAllowed: () => boolean
}>

export class EnhanceClient {
  private readonly worker: WorkerClient<MelhorarRequest, MelhorarReply>
  private pending = 0

  constructor(private readonly deps: EnhanceClientDeps) {
    this.worker = new WorkerClient(deps.createWorker, { failed: ENHANCE_START_FAILED, unexpected: ENHANCE_FAILED })
  }

  /** The enhanced picture; the caller's pixels are copied, never detached. */
  async run(image: Pixels, enhance: EnhanceSettings): Promise<Uint8ClampedArray> {
    if (this.pending) this.worker.cancel(ENHANCE_CANCELLED)
    if (!this.deps.workersAllowed()) return this.deps.runInPage(image, enhance)
    const rgba = new Uint8Array(image.data).buffer
    this.pending++
    try {
      const reply = await this.worker.request({ type: 'run', rgba, width: image.width, height: image.height, enhance }, 'done', [rgba])
      return new Uint8ClampedArray(reply.rgba)
    } catch (e) {
      if (e instanceof WorkerCancelled) throw new Error(ENHANCE_CANCELLED)
      if (e instanceof WorkerRefusal || e instanceof EngineError || (e instanceof Error && e.message === ENHANCE_FAILED)) throw new Error(ENHANCE_FAILED)
      throw new Error(ENHANCE_START_FAILED)
    } finally {
      this.pending--
    }
  }

  /** Stops the worker; a pending run fails with "Melhoria cancelada.". */
  dispose(): void {
    this.worker.cancel(ENHANCE_CANCELLED)
  }
}

/** The studio's client: the real worker, the engine in the page as the fallback. */
export const enhanceClient = (): EnhanceClient =>
  new EnhanceClient({
    createWorker: () => new Worker(new URL('../workers/melhorar.worker.ts', import.meta.url), { type: 'module', name: 'melhorar-imagem' }),
    runInPage: async (image, enhance) => enhancePicture(await loadEngine(), image, enhance),
    workersAllowed: workersEnabled,
  })
