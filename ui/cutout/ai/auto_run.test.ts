import { describe, expect, it } from 'vitest'
import { WorkerCancelled, WorkerRefusal } from '../../engine/worker_client'
import { cropPixels, doneNotice, failureMessage, seconds, TEXTS, unavailableReason } from './auto_run'
import { InferenceError } from './inference_error'

describe('automatic run texts', () => {
  it.each([
    ['light', 12345, true, 1, 'Fundo removido (econômico, 12,3 s). '],
    ['standard', 9000, true, 2, 'Fundo removido (objetos e produtos, 9 s; fundo escuro: detalhes pretos preservados com uma segunda análise). '],
    ['portrait', 0, false, 1, 'Fundo removido (pessoas e cabelos, análise já feita antes). '],
  ] as const)('%s after %i ms (fresh %s, %i passes)', (engine, ms, fresh, passes, start) => {
    expect(doneNotice(engine, ms, fresh, passes)).toBe(`${start}Confira o resultado e corrija com Apagar e Restaurar; se preferir, troque o método e analise de novo.`)
  })

  it('seconds carry at most one decimal with a comma', () => {
    expect([49, 950, 1000, 61049].map(seconds)).toEqual(['0', '1', '1', '61'])
    expect(seconds(1250)).toBe('1,3')
  })

  it.each([
    [new InferenceError('network', 'O modelo de IA não está instalado.'), 'O modelo de IA não está instalado.'],
    [new WorkerRefusal('Falha ao analisar a imagem: x', 'inference'), 'Falha ao analisar a imagem: x'],
    [new RangeError('Array buffer allocation failed'), TEXTS.memory],
    [new Error('out of Memory'), TEXTS.memory],
    [new Error('outra coisa'), 'outra coisa'],
    [new Error(''), TEXTS.failed],
    [new WorkerCancelled('Cancelado.'), null],
  ])('failure %o reads %s', (e, text) => {
    expect(failureMessage(e)).toBe(text)
  })

  it('availability names the first missing piece', () => {
    const all = { Worker: class {}, WebAssembly: {}, crypto: { subtle: {} } }
    expect(unavailableReason(all)).toBeNull()
    expect(unavailableReason({ ...all, Worker: undefined })).toBe('Este navegador não permite rodar a IA em segundo plano (Web Worker).')
    expect(unavailableReason({ ...all, WebAssembly: undefined })).toBe('Este navegador não tem WebAssembly, necessário para a IA.')
    expect(unavailableReason({ ...all, crypto: {} })).toBe('A IA exige uma conexão segura (https) para conferir o arquivo do modelo.')
  })
})

describe('head crop', () => {
  it('cuts the region at the picture resolution', () => {
    const data = Uint8ClampedArray.from({ length: 4 * 4 * 4 }, (_, i) => i >> 2)
    const c = cropPixels({ width: 4, height: 4, data }, { x0: 0.25, y0: 0.5, x1: 0.75, y1: 1 })
    expect([c.width, c.height]).toEqual([2, 2])
    expect(Array.from(c.data).filter((_, i) => i % 4 === 0)).toEqual([9, 10, 13, 14])
  })
})
