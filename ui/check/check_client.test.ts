// The print check's client: a fresh worker per analysis, cancelling, errors and the page fallback.
import { afterEach, describe, expect, it, vi } from 'vitest'
import type { CheckWorkerReply, CheckWorkerRequest } from '../workers/check_protocol'
import { CheckClient, IN_PAGE_DELAY_MS, type CheckClientDeps } from './check_client'
import { CHECK_CANCELLED, CHECK_FAILED, type CheckReport, type CheckRequest } from './check_report'

// A worker double: records what it was sent and lets the test answer or crash it.
class FakeWorker {
  onmessage: ((e: MessageEvent<CheckWorkerReply>) => void) | null = null
  onerror: ((e: Event) => void) | null = null
  onmessageerror: ((e: Event) => void) | null = null
  sent: { message: CheckWorkerRequest; transfer: Transferable[] }[] = []
  terminated = false
  postMessage(message: CheckWorkerRequest, transfer: Transferable[]) {
    this.sent.push({ message, transfer })
  }
  terminate() {
    this.terminated = true
  }
  reply(r: CheckWorkerReply) {
    this.onmessage?.({ data: r } as MessageEvent<CheckWorkerReply>)
  }
  crash() {
    this.onerror?.(new Event('error'))
  }
}

const report = (summary: string) => ({ summary }) as unknown as CheckReport

function setup(opts: { workersAllowed?: boolean; createFails?: boolean } = {}) {
  vi.useFakeTimers()
  const workers: FakeWorker[] = []
  const inPage: CheckRequest[] = []
  const deps: CheckClientDeps = {
    createWorker: () => {
      if (opts.createFails) throw new Error('sem workers')
      const w = new FakeWorker()
      workers.push(w)
      return w as unknown as Worker
    },
    runInPage: async (req) => {
      inPage.push(req)
      return report('na página')
    },
    workersAllowed: () => opts.workersAllowed ?? true,
    setTimer: (fn, ms) => setTimeout(fn, ms),
    clearTimer: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  }
  return { client: new CheckClient(deps), workers, inPage }
}

const request = (): CheckRequest => ({
  data: new Uint8ClampedArray([1, 2, 3, 4, 5, 6, 7, 8]),
  w: 2,
  h: 1,
  nativeW: 200,
  nativeH: 100,
  widthCm: 25,
  minDetailMm: 0.3,
  vector: false,
})

describe('CheckClient', () => {
  afterEach(() => {
    vi.useRealTimers()
  })

  it('runs each analysis in a fresh worker with a transferred copy, ended by its first reply', async () => {
    const { client, workers } = setup()
    const req = request()
    const first = client.run(req)
    const w = workers[0]
    const { message, transfer } = w.sent[0]
    expect(message).toMatchObject({ type: 'check', w: 2, h: 1, nativeW: 200, nativeH: 100, widthCm: 25, minDetailMm: 0.3 })
    expect(transfer).toEqual([message.data])
    expect(new Uint8Array(message.data)).toEqual(new Uint8Array(req.data))
    expect(message.data).not.toBe(req.data.buffer) // the caller keeps its pixels
    w.reply({ type: 'report', id: message.id, report: report('um') })
    await expect(first).resolves.toEqual(report('um'))
    expect(w.terminated).toBe(true)

    const second = client.run(req)
    expect(workers).toHaveLength(2)
    workers[1].reply({ type: 'report', id: workers[1].sent[0].message.id, report: report('dois') })
    await expect(second).resolves.toEqual(report('dois'))
  })

  it('cancels the running analysis when a new one starts, and drops its late reply', async () => {
    const { client, workers } = setup()
    const first = client.run(request())
    const second = client.run(request())
    await expect(first).rejects.toThrow(CHECK_CANCELLED)
    expect(workers[0].terminated).toBe(true)
    workers[0].reply({ type: 'report', id: workers[0].sent[0].message.id, report: report('velho') })
    workers[1].reply({ type: 'report', id: workers[1].sent[0].message.id, report: report('novo') })
    await expect(second).resolves.toEqual(report('novo'))
  })

  it('cancel terminates the worker and rejects with "Análise cancelada."', async () => {
    const { client, workers } = setup()
    const run = client.run(request())
    client.cancel()
    await expect(run).rejects.toThrow(CHECK_CANCELLED)
    expect(workers[0].terminated).toBe(true)
  })

  it.each([
    ['its error text', { type: 'error', id: 0, message: 'Não foi possível ler a imagem.' }, 'Não foi possível ler a imagem.'],
    ['"A análise falhou." without one', { type: 'error', id: 0, message: '' }, CHECK_FAILED],
    ['"A análise falhou." for a reply without report', { type: 'report', id: 0 }, CHECK_FAILED],
  ])('a reply without report fails with %s', async (_, reply, message) => {
    const { client, workers } = setup()
    const run = client.run(request())
    workers[0].reply({ ...reply, id: workers[0].sent[0].message.id } as CheckWorkerReply)
    await expect(run).rejects.toThrow(message)
  })

  it.each([
    ['workers are switched off', { workersAllowed: false }],
    ['the worker cannot start', { createFails: true }],
  ])('runs in the page 30 ms later when %s', async (_, opts) => {
    const { client, workers, inPage } = setup(opts)
    const req = request()
    const run = client.run(req)
    expect(workers).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(IN_PAGE_DELAY_MS - 1)
    expect(inPage).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(inPage).toEqual([req])
    await expect(run).resolves.toEqual(report('na página'))
  })

  it('falls back to the page when the worker crashes, with the caller\'s pixels', async () => {
    const { client, workers, inPage } = setup()
    const req = request()
    const run = client.run(req)
    workers[0].crash()
    expect(workers[0].terminated).toBe(true)
    await vi.advanceTimersByTimeAsync(IN_PAGE_DELAY_MS)
    expect(inPage[0].data).toBe(req.data)
    await expect(run).resolves.toEqual(report('na página'))
  })

  it('a cancel before the page fallback starts runs nothing', async () => {
    const { client, inPage } = setup({ workersAllowed: false })
    const run = client.run(request())
    client.cancel()
    await expect(run).rejects.toThrow(CHECK_CANCELLED)
    await vi.advanceTimersByTimeAsync(IN_PAGE_DELAY_MS * 2)
    expect(inPage).toHaveLength(0)
  })
})
