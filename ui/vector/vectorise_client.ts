// The vectorise worker's client, one per workspace: at most one run is pending; a new run cancels
// the older one; phases of the pending run reach its callback; a cancelled run fails with
// WorkerCancelled ("Vetorização cancelada."), and the next run starts a new worker.
import { WorkerCancelled, WorkerClient } from '../engine/worker_client'
import type { PhysicalMm, VectorisePhase, VectorisePlan, VectoriseReply, VectoriseRequest, VectoriseResult } from '../workers/vectorise_protocol'

export const CANCELLED = 'Vetorização cancelada.'
export const FAILED = 'Falha na vetorização.'
export const START_FAILED = 'O motor de vetorização falhou ao iniciar.'

export type VectoriseInput = Readonly<{
  rgba: Uint8Array // the source image's pixels; copied, the caller keeps them
  width: number
  height: number
  analysisJson: string
  planJson: string
  physical: PhysicalMm | null
}>

export class VectoriseClient {
  private readonly worker: WorkerClient<VectoriseRequest, VectoriseReply>

  constructor(create: () => Worker = () => new Worker(new URL('../workers/vectorise.worker.ts', import.meta.url), { type: 'module', name: 'vetorizacao' })) {
    this.worker = new WorkerClient(create, { failed: START_FAILED, unexpected: FAILED })
  }

  async run(input: VectoriseInput, onPhase: (phase: VectorisePhase) => void): Promise<VectoriseResult> {
    this.cancel()
    const rgba = input.rgba.slice().buffer
    try {
      const { svg, stats, workWidth, workHeight } = await this.worker.request(
        { type: 'run', ...input, rgba },
        'done',
        [rgba],
        (reply) => {
          if (reply.type === 'phase') onPhase(reply.phase)
        },
      )
      return { svg, stats, workWidth, workHeight }
    } catch (e) {
      if (e instanceof WorkerCancelled) throw e
      throw new Error((e instanceof Error && e.message) || FAILED)
    }
  }

  /** The plan of the next run for the analysis and settings (JSON texts). */
  async plan(analysisJson: string, settingsJson: string): Promise<VectorisePlan> {
    return (await this.worker.request({ type: 'plan', analysisJson, settingsJson }, 'plan')).plan
  }

  cancel(): void {
    this.worker.cancel(CANCELLED)
  }

  dispose(): void {
    this.cancel()
  }
}
