// The update notice's rules: dates from the host, error texts, snooze, schedule and progress line.
import { describe, expect, it } from 'vitest'
import { friendlyError, nextCheckDelay, normaliseDate, progress, progressInterval, readInfo, snoozed } from './update_records'

describe('update records', () => {
  it.each([
    ['2026-11-13 10:00:00 +00:00:00', '2026-11-13T10:00:00+00:00'],
    [' 2026-11-13 10:00:00 +01:30 ', '2026-11-13T10:00:00+01:30'],
    ['2026-11-13 10:00:00 -03:00:00', '2026-11-13T10:00:00-03:00'],
    ['2026-11-13T10:00:00Z', '2026-11-13T10:00:00Z'],
    ['ontem', null],
    ['', null],
    [null, null],
  ])('normalises the date %j', (raw, want) => expect(normaliseDate(raw)).toBe(want))

  it('keeps notes as trimmed text', () => {
    expect(readInfo({ version: '0.2.0', notes: '  <b>novo</b>\n', date: null })).toEqual({ version: '0.2.0', notes: '<b>novo</b>', date: null })
    expect(readInfo({ version: '0.2.0', notes: null, date: null }).notes).toBe('')
  })

  it.each([
    ['Signature verification failed', 'A assinatura digital do pacote não confere: a atualização foi recusada e nada foi instalado.'],
    ['error sending request for url', 'Não foi possível falar com o servidor de atualizações (sem internet ou servidor indisponível). O aplicativo continua funcionando.'],
    ['operation Timed Out', 'Não foi possível falar com o servidor de atualizações (sem internet ou servidor indisponível). O aplicativo continua funcionando.'],
    ['nenhuma atualização verificada', 'Não foi possível atualizar: nenhuma atualização verificada'],
  ])('explains %j', (text, want) => expect(friendlyError(text)).toBe(want))

  it('snoozes one version until its time', () => {
    const rec = JSON.stringify({ version: '1.2.0', until: 1000 })
    expect(snoozed(rec, '1.2.0', 999)).toBe(true)
    expect(snoozed(rec, '1.2.1', 999)).toBe(false)
    expect(snoozed(rec, '1.2.0', 1000)).toBe(false)
    expect(snoozed('{quebrado', '1.2.0', 0)).toBe(false)
  })

  it('retries failed checks at 30 s, 2, 10 and then every 30 min; 6 h after a good one', () => {
    expect([0, 1, 2, 3, 4, 9].map(nextCheckDelay)).toEqual([21_600_000, 30_000, 120_000, 600_000, 1_800_000, 1_800_000])
  })

  it('writes progress in MB with a decimal comma, 5% when the size is unknown', () => {
    expect(progress(13_107_200, 52_428_800)).toEqual({ percent: 25, text: '12,5 MB de 50,0 MB (25%)' })
    expect(progress(3 * 1_048_576, null)).toEqual({ percent: 5, text: '3,0 MB baixados' })
    expect(progress(60, 50).percent).toBe(100)
    expect([null, '', ' ', '-1', 'x', '0', '250'].map(progressInterval)).toEqual([undefined, undefined, undefined, undefined, undefined, 0, 250])
  })
})
