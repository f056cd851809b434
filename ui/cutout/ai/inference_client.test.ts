import { describe, expect, it } from 'vitest'
import type { Pixels } from '../cutout_engine'
import { MODELS } from '../model_registry'
import { createInferenceClient } from './inference_client'
import { codeOf } from './inference_error'

type Posted = { type: string; id: number; model?: { name: string } }

/** A stand-in for the platform's Worker: records what it is sent; `crash` fails it as a worker
 *  that cannot start does. */
function workers(crash = false) {
  const made: { posted: Posted[]; terminated: boolean }[] = []
  const create = () => {
    const rec = { posted: [] as Posted[], terminated: false }
    made.push(rec)
    const w = {
      onmessage: null, onmessageerror: null,
      onerror: null as null | ((e: { message: string; preventDefault(): void }) => void),
      postMessage(m: Posted) {
        rec.posted.push(m)
        if (crash) setTimeout(() => w.onerror?.({ message: 'SyntaxError', preventDefault() {} }))
      },
      terminate() {
        rec.terminated = true
      },
    }
    return w as unknown as Worker
  }
  return { made, create }
}

const base = { models: MODELS, resize: (p: Pixels) => p, modelBase: () => 'kpmodels://models/' }

describe('inference client', () => {
  it('a worker that cannot start fails the request as a worker failure', async () => {
    const w = workers(true)
    const client = createInferenceClient({ ...base, create: w.create })
    const e = await client.prepare('light').catch((x) => x)
    expect([codeOf(e), e.message]).toEqual(['worker', 'Não foi possível iniciar o processamento da IA neste navegador.'])
  })

  it('segmenting before a model is prepared is refused as not ready', async () => {
    const client = createInferenceClient({ ...base, create: workers().create })
    const e = await client.segment({ width: 1, height: 1, data: new Uint8Array(4) }).catch((x) => x)
    expect([codeOf(e), e.message]).toEqual(['not-ready', 'O modelo ainda não foi carregado.'])
  })

  it('keeps one model: the same model joins the load, another one terminates the worker first', async () => {
    const w = workers()
    const client = createInferenceClient({ ...base, create: w.create })
    const first = client.prepare('light')
    expect(client.prepare('light')).toBe(first)
    const failed = first.catch((x) => x)
    void client.prepare('standard').catch(() => {})
    expect(codeOf(await failed)).toBe('cancelled')
    expect(w.made.map((m) => [m.terminated, m.posted.map((p) => `${p.type}:${p.model?.name}`)])).toEqual([
      [true, ['init:light.onnx']],
      [false, ['init:standard.onnx']],
    ])
    client.releaseAfter(0) // a request is pending: the worker stays
    expect(w.made[1].terminated).toBe(false)
    client.cancel()
    expect(w.made[1].terminated).toBe(true)
  })
})
