// The lines of "Sobre o KolmiPro Desktop", from the update state and the records the updater keeps in
// local storage. Stored records are outside input: anything unreadable is left out.
import { snoozed, type UpdateState } from './update_records'

export type LastCheck = Readonly<{ at: number; ok: boolean; manual: boolean; version: string | null; error: string | null }>

const ERROR_CHARS = 120

export function readLastCheck(text: string | null): LastCheck | null {
  let v: unknown
  try {
    v = JSON.parse(text ?? 'null')
  } catch {
    return null
  }
  if (!v || typeof v !== 'object') return null
  const r = v as Record<string, unknown>
  if (typeof r.at !== 'number' || !Number.isFinite(r.at) || typeof r.ok !== 'boolean') return null
  return {
    at: r.at,
    ok: r.ok,
    manual: r.manual === true,
    version: typeof r.version === 'string' ? r.version : null,
    error: typeof r.error === 'string' && r.error ? r.error : null,
  }
}

const two = (n: number) => String(n).padStart(2, '0')
export const clockOf = (ms: number) => `${two(new Date(ms).getHours())}:${two(new Date(ms).getMinutes())}`
export const dayClockOf = (ms: number) => `${two(new Date(ms).getDate())}/${two(new Date(ms).getMonth() + 1)} ${clockOf(ms)}`

export function aboutStatus(s: UpdateState): string {
  if (s.kind === 'checking') return 'Procurando atualizações…'
  if (s.kind === 'none') return `Você já está na versão mais recente (verificado às ${clockOf(s.at)}).`
  if (s.kind === 'available') return `Há uma versão nova: ${s.info.version}.`
  return 'O aplicativo procura atualizações ao abrir, a cada 6 horas e quando você volta a ele depois de 1 hora. As atualizações só são instaladas se a assinatura digital for válida.'
}

export function lastCheckLine(c: LastCheck): string {
  const outcome = !c.ok
    ? `não consultou o servidor (${c.error ? c.error.slice(0, ERROR_CHARS) : 'erro'}).`
    : c.version
      ? `versão ${c.version} disponível.`
      : 'nenhuma versão nova.'
  return `Última verificação: ${dayClockOf(c.at)} (${c.manual ? 'pedida por você' : 'automática'}) — ${outcome}`
}

export const RETRY_HINT = 'A verificação automática tenta de novo sozinha; você também pode clicar em "Verificar atualizações".'

/** The hint after a failed automatic check, while no update is shown. */
export const showsRetryHint = (c: LastCheck | null, s: UpdateState) => !!c && !c.ok && !c.manual && s.kind !== 'available'

/** The end of the snooze of the available update, or null when it is not snoozed. */
export function snoozedUntil(s: UpdateState, dismissed: string | null, now: number): number | null {
  if (s.kind !== 'available' || !snoozed(dismissed, s.info.version, now)) return null
  return (JSON.parse(dismissed!) as { until: number }).until
}
