// The about dialog's lines from the update state and the stored records.
import { describe, expect, it } from 'vitest'
import { aboutStatus, lastCheckLine, readLastCheck, showsRetryHint, snoozedUntil } from './about_records'
import type { UpdateState } from './update_records'

const at = new Date(2026, 11, 14, 9, 5).getTime() // local time: 14/12 09:05
const info = { version: '0.2.0', notes: '', date: null }
const available: UpdateState = { kind: 'available', info, quiet: true }

describe('about dialog', () => {
  it.each<[UpdateState, string]>([
    [{ kind: 'checking' }, 'Procurando atualizações…'],
    [{ kind: 'none', at }, 'Você já está na versão mais recente (verificado às 09:05).'],
    [available, 'Há uma versão nova: 0.2.0.'],
    [{ kind: 'idle' }, 'O aplicativo procura atualizações ao abrir, a cada 6 horas e quando você volta a ele depois de 1 hora. As atualizações só são instaladas se a assinatura digital for válida.'],
  ])('status of %o', (s, line) => {
    expect(aboutStatus(s)).toBe(line)
  })

  it.each([
    [{ at, ok: true, manual: true, version: '0.2.0' }, 'Última verificação: 14/12 09:05 (pedida por você) — versão 0.2.0 disponível.'],
    [{ at, ok: true, manual: false, version: null }, 'Última verificação: 14/12 09:05 (automática) — nenhuma versão nova.'],
    [{ at, ok: false, manual: false, error: 'x'.repeat(130) }, `Última verificação: 14/12 09:05 (automática) — não consultou o servidor (${'x'.repeat(120)}).`],
    [{ at, ok: false, manual: true }, 'Última verificação: 14/12 09:05 (pedida por você) — não consultou o servidor (erro).'],
  ])('last check %o', (record, line) => {
    expect(lastCheckLine(readLastCheck(JSON.stringify(record))!)).toBe(line)
  })

  it.each([null, 'not json', '[]', '{"at":"ontem","ok":true}', '{"at":1}', '{"__proto__":{"ok":true},"at":1}'])('leaves out the unreadable record %s', (text) => {
    expect(readLastCheck(text)).toBeNull()
  })

  it('hints at the button after a failed automatic check while no update is shown', () => {
    const failed = readLastCheck(JSON.stringify({ at, ok: false, manual: false, error: 'timeout' }))
    expect(showsRetryHint(failed, { kind: 'idle' })).toBe(true)
    expect(showsRetryHint(failed, available)).toBe(false)
    expect(showsRetryHint(readLastCheck(JSON.stringify({ at, ok: false, manual: true })), { kind: 'idle' })).toBe(false)
  })

  it('tells until when the available update is snoozed', () => {
    const until = at + 3600_000
    expect(snoozedUntil(available, JSON.stringify({ version: '0.2.0', until }), at)).toBe(until)
    expect(snoozedUntil(available, JSON.stringify({ version: '0.1.9', until }), at)).toBeNull()
    expect(snoozedUntil(available, JSON.stringify({ version: '0.2.0', until }), until + 1)).toBeNull()
    expect(snoozedUntil({ kind: 'idle' }, JSON.stringify({ version: '0.2.0', until }), at)).toBeNull()
  })
})
