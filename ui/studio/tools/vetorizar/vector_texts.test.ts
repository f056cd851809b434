import { describe, expect, it } from 'vitest'
import { vectorRecord } from '../vetorizar_record'
import { fileBase, fileSize, isHeavy, runTime, sizeCmText, vectorFileName } from './vector_texts'

const stats = { paths: 2, colors: 2, commands: 9, bytes: 900, viewWidth: 1800, viewHeight: 1200, traceMs: 5, totalMs: 40 }

describe('vector texts', () => {
  it.each([
    ['Logo da Loja.png', 'Logo-da-Loja'],
    ['--Ação_final--.v2.jpg', 'Ação_final---v2'],
    ['***.png', 'arte'],
    ['', 'arte'],
    [`${'a'.repeat(100)}.png`, 'a'.repeat(80)],
  ])('names %j as %j', (name, base) => expect(fileBase(name)).toBe(base))

  it('names the file, sizes, times and the heavy flag in Brazilian format', () => {
    expect(vectorFileName('Logo da Loja.png')).toBe('Logo-da-Loja-vetorizado.svg')
    expect([fileSize(10), fileSize(1536), fileSize(1024 * 1024 - 1), fileSize(1.5 * 1024 * 1024)]).toEqual(['1 KB', '2 KB', '1024 KB', '1,5 MB'])
    expect(runTime(1249)).toBe('1,2 s')
    expect(sizeCmText(25, 16.666)).toBe('25,0 × 16,7 cm')
    expect([isHeavy(stats), isHeavy({ ...stats, paths: 15_001 }), isHeavy({ ...stats, bytes: 8 * 1024 * 1024 + 1 })]).toEqual([false, true, true])
  })
})

describe('vector record', () => {
  const kept = { svg: '<svg/>', stats, workWidth: 1800, workHeight: 1200, physicalCm: { w: 25, h: 16.67 }, key: 'k' }

  it('keeps a stored result and repairs its extras', () => {
    expect(vectorRecord.validate(kept)).toEqual(kept)
    expect(vectorRecord.validate({ ...kept, physicalCm: { w: NaN, h: 2 }, key: 3, workWidth: 'x' })).toEqual({ ...kept, physicalCm: null, key: '', workWidth: 1800 })
  })

  it.each([null, 'svg', { ...kept, svg: '' }, { ...kept, stats: { ...stats, paths: NaN } }, { ...kept, stats: undefined }])('drops %j', (v) =>
    expect(vectorRecord.validate(v)).toBeNull(),
  )

  it('labels a version with a vector', () => {
    expect([vectorRecord.label(null), vectorRecord.label(kept)]).toEqual([null, 'Vetorizada'])
  })
})
