// The "camiseta" worker's client: garment shading, recolouring and the fabric off the interface
// thread, or in the page when workers are unavailable, switched off or failed.
import { viaWorkerOrPage, WorkerClient, type WithoutId } from '../../../engine/worker_client'
import type { MockupReply, MockupRequest } from '../../../workers/mockup_protocol'
import { MockupShader } from './mockup_engine'

export const WORKER_FAILED = 'O worker da camiseta falhou.'

const client = new WorkerClient<MockupRequest, MockupReply>(
  () => new Worker(new URL('../../../workers/mockup.worker.ts', import.meta.url), { type: 'module' }),
  { failed: WORKER_FAILED, unexpected: 'Resposta inesperada do worker da camiseta.' },
)

let pageShader: MockupShader | null = null

function call<T extends MockupReply['type']>(req: WithoutId<MockupRequest>, expect: T): Promise<Extract<MockupReply, { type: T }>> {
  return viaWorkerOrPage(
    () => client.request(req, expect),
    async () => {
      const [reply] = await (pageShader ??= new MockupShader()).handle({ ...req, id: 0 } as MockupRequest)
      if (reply.type !== expect) throw new Error(reply.type === 'error' ? reply.message : 'Resposta inesperada.')
      return reply as Extract<MockupReply, { type: T }>
    },
    'worker da camiseta',
  )
}

export const shadeGarment = (file: Blob, photo: boolean, ref: number, tissueKey: string | null) =>
  call({ type: 'shade', file, photo, ref, tissueKey }, 'done')

export const colorizeTissue = (tissueKey: string, hex: string) => call({ type: 'colorize', tissueKey, hex }, 'colored')

export const computeFabricMaps = () => call({ type: 'fabric' }, 'fabric')
