// The "Melhorar imagem" client: worker answers, failures by kind, cancelling and the page fallback.
import { describe, expect, it } from 'vitest'
import { EngineError } from '../engine/engine'
import { errorReply } from '../engine/worker_client'
import type { MelhorarReply, MelhorarRequest } from '../workers/melhorar_protocol'
import { ENHANCE_CANCELLED, ENHANCE_FAILED, ENHANCE_START_FAILED, EnhanceClient } from './enhance_client'

// A worker double: records what it was sent and lets the test answer or crash it.
class FakeWorker {
  onmessage: ((e: MessageEvent<MelhorarReply>) => void) | null = null
  onerror: ((e: Event) => void) | null = null
  onmessageerror: ((e: Event) => void) | null = null
  sent: { message: MelhorarRequest; transfer: Transferable[] }[] = []
  terminated = false
  postMessage(message: MelhorarRequest, transfer: Transferable[]) {
    this.sent.push({ message, transfer })
  }
  terminate() {
    this.terminated = true
  }
  reply(r: MelhorarReply) {
    this.onmessage?.({ data: r } as MessageEvent<MelhorarReply>)
  }
  crash() {
    this.onerror?.({ message: '', preventDefault() {} } as unknown as ErrorEvent)
  }
}

function setup(opts: { workersAllowed?: boolean; createFails?: boolean } = {}) {
  const workers: FakeWorker[] = []
  const inPage: number[] = []
  const client = new EnhanceClient({
    createWorker: () => {
      if (opts.createFails) throw new Error('sem workers')
      const w = new FakeWorker()
      workers.push(w)
      return w as unknown as Worker
    },
    runInPage: async (image) => (inPage.push(image.width), new Uint8ClampedArray([9, 9, 9, 9])),
    workersAllowed: () => opts.workersAllowed ?? true,
  })
  return { client, workers, inPage }
}

const image = () => ({ width: 1, height: 1, data: new Uint8ClampedArray([10, 20, 30, 255]) })
const enhance = { denoise: 50, contrast: false }

describe('enhance client', () => {
  it('sends a copy of the pixels and answers the worker\'s picture, reusing the worker', async () => {
    const { client, workers } = setup()
    const img = image()
    const run = client.run(img, enhance)
    await Promise.resolve()
    const sent = workers[0].sent[0]
    expect(sent.message).toMatchObject({ type: 'run', width: 1, height: 1, enhance })
    expect([...new Uint8Array(sent.message.rgba)]).toEqual([10, 20, 30, 255])
    expect(sent.transfer).toEqual([sent.message.rgba])
    expect(img.data.byteLength).toBe(4)
    workers[0].reply({ type: 'done', id: sent.message.id, rgba: new Uint8Array([1, 2, 3, 255]).buffer })
    expect([...(await run)]).toEqual([1, 2, 3, 255])
    const second = client.run(image(), enhance)
    await Promise.resolve()
    expect(workers).toHaveLength(1)
    workers[0].reply({ type: 'done', id: workers[0].sent[1].message.id, rgba: new Uint8Array(4).buffer })
    await second
  })

  it.each([
    ['a refusal', (w: FakeWorker, id: number) => w.reply(errorReply(id, new Error('x'))), ENHANCE_FAILED],
    ['an engine failure', (w: FakeWorker, id: number) => w.reply(errorReply(id, new EngineError('Memória insuficiente'))), ENHANCE_FAILED],
    ['an answer of the wrong kind', (w: FakeWorker, id: number) => w.reply({ type: 'other', id } as unknown as MelhorarReply), ENHANCE_FAILED],
    ['a worker that cannot load', (w: FakeWorker) => w.crash(), ENHANCE_START_FAILED],
  ])('fails %s with its text', async (_name, act, text) => {
    const { client, workers } = setup()
    const run = client.run(image(), enhance)
    await Promise.resolve()
    act(workers[0], workers[0].sent[0].message.id)
    await expect(run).rejects.toThrow(text)
  })

  it('fails to start when the platform refuses a worker', async () => {
    await expect(setup({ createFails: true }).client.run(image(), enhance)).rejects.toThrow(ENHANCE_START_FAILED)
  })

  it('cancels the pending run when a new one is posted', async () => {
    const { client, workers } = setup()
    const first = client.run(image(), enhance)
    await Promise.resolve()
    const second = client.run(image(), { denoise: 80, contrast: true })
    await expect(first).rejects.toThrow(ENHANCE_CANCELLED)
    expect(workers[0].terminated).toBe(true)
    await Promise.resolve()
    workers[1].reply({ type: 'done', id: workers[1].sent[0].message.id, rgba: new Uint8Array([5, 5, 5, 255]).buffer })
    expect([...(await second)]).toEqual([5, 5, 5, 255])
  })

  it('runs in the page without workers', async () => {
    const { client, workers, inPage } = setup({ workersAllowed: false })
    expect([...(await client.run(image(), enhance))]).toEqual([9, 9, 9, 9])
    expect(workers).toHaveLength(0)
    expect(inPage).toEqual([1])
  })
})
