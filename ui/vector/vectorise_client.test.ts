// The vectorise worker's client: phases of the pending run, one run at a time, cancelling, errors.
import { describe, expect, it } from 'vitest'
import { WorkerCancelled } from '../engine/worker_client'
import type { VectoriseReply, VectoriseRequest } from '../workers/vectorise_protocol'
import { CANCELLED, FAILED, START_FAILED, VectoriseClient } from './vectorise_client'

class FakeWorker {
  onmessage: ((e: MessageEvent<VectoriseReply>) => void) | null = null
  onerror: ((e: Event) => void) | null = null
  onmessageerror: ((e: Event) => void) | null = null
  sent: { message: VectoriseRequest; transfer: Transferable[] }[] = []
  terminated = false
  postMessage(message: VectoriseRequest, transfer: Transferable[]) {
    this.sent.push({ message, transfer })
  }
  terminate() {
    this.terminated = true
  }
  reply(r: VectoriseReply) {
    this.onmessage?.({ data: r } as MessageEvent<VectoriseReply>)
  }
}

function setup() {
  const workers: FakeWorker[] = []
  const client = new VectoriseClient(() => {
    const w = new FakeWorker()
    workers.push(w)
    return w as unknown as Worker
  })
  return { client, workers }
}

const input = { rgba: new Uint8Array([1, 2, 3, 4]), width: 1, height: 1, analysisJson: '{}', planJson: '{}', physical: null }
const stats = { paths: 1, colors: 1, commands: 4, bytes: 100, viewWidth: 1, viewHeight: 1, traceMs: 1, totalMs: 2 }

describe('vectorise client', () => {
  it('hands over a copy of the pixels, reports the phases and resolves with the result', async () => {
    const { client, workers } = setup()
    const phases: string[] = []
    const run = client.run(input, (p) => phases.push(p))
    const { message, transfer } = workers[0].sent[0]
    expect(message).toMatchObject({ type: 'run', width: 1, height: 1 })
    expect(transfer).toEqual([(message as { rgba: ArrayBuffer }).rgba])
    expect(input.rgba[0]).toBe(1)
    workers[0].reply({ type: 'phase', id: message.id, phase: 'load' })
    workers[0].reply({ type: 'phase', id: message.id + 7, phase: 'trace' }) // another run's: dropped
    workers[0].reply({ type: 'phase', id: message.id, phase: 'prepare' })
    workers[0].reply({ type: 'done', id: message.id, svg: '<svg/>', stats, workWidth: 1, workHeight: 1 })
    await expect(run).resolves.toEqual({ svg: '<svg/>', stats, workWidth: 1, workHeight: 1 })
    expect(phases).toEqual(['load', 'prepare'])
  })

  it('a new run cancels the pending one, which fails as cancelled; the worker is made again', async () => {
    const { client, workers } = setup()
    const first = client.run(input, () => {})
    const second = client.run(input, () => {})
    await expect(first).rejects.toEqual(new WorkerCancelled(CANCELLED))
    expect(workers[0].terminated).toBe(true)
    expect(workers).toHaveLength(2)
    client.cancel()
    await expect(second).rejects.toBeInstanceOf(WorkerCancelled)
  })

  it('fails with the worker message, the default text, or the start failure', async () => {
    const { client, workers } = setup()
    const refused = client.run(input, () => {})
    workers[0].reply({ type: 'error', id: workers[0].sent[0].message.id, message: 'A imagem não tem cores opacas para vetorizar.', engine: true })
    await expect(refused).rejects.toThrow('A imagem não tem cores opacas para vetorizar.')
    const empty = client.run(input, () => {})
    workers[1].reply({ type: 'error', id: workers[1].sent[0].message.id, message: '' })
    await expect(empty).rejects.toThrow(FAILED)
    const crashed = client.run(input, () => {})
    workers[2].onerror?.(new Event('error'))
    await expect(crashed).rejects.toThrow(START_FAILED)
  })
})
