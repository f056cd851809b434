// The update notice's plain rules: the published update as the studio keeps it, the check schedule,
// the snooze record, the friendly error texts and the progress line. No signals, no host calls.
import type { UpdateInfo } from '../../platform/host'

export type Info = Readonly<{ version: string; notes: string; date: string | null }>

export type UpdateState = Readonly<
  | { kind: 'idle' }
  | { kind: 'checking' }
  | { kind: 'none'; at: number }
  | { kind: 'available'; info: Info; quiet: boolean }
  | { kind: 'downloading'; info: Info; downloaded: number; total: number | null }
  | { kind: 'saving'; info: Info }
  | { kind: 'installing'; info: Info }
  | { kind: 'error'; message: string; info: Info | null }
>

export const isBusy = (s: UpdateState) => s.kind === 'downloading' || s.kind === 'saving' || s.kind === 'installing'

export const DISMISSED_KEY = 'kolmipro.update.dismissed'
export const LAST_CHECK_KEY = 'kolmipro.update.lastCheck'
export const LAST_RUN_KEY = 'kolmipro.update.lastRun'
export const PROGRESS_MS_KEY = 'kp:update-progress-ms'

export const FIRST_CHECK_MS = 3000
export const CHECK_EVERY_MS = 6 * 3600_000
export const RECHECK_ON_RETURN_MS = 3600_000
export const SNOOZE_MS = 24 * 3600_000
const RETRY_MS = [30_000, 120_000, 600_000, 1_800_000]

/** Delay before the next automatic check after `failures` failed checks in a row (0: the last succeeded). */
export const nextCheckDelay = (failures: number) => (failures === 0 ? CHECK_EVERY_MS : RETRY_MS[Math.min(failures, RETRY_MS.length) - 1])

/** "2026-11-13 10:00:00 +00:00:00" → "2026-11-13T10:00:00+00:00"; null when it is not a date. */
export function normaliseDate(raw: string | null | undefined): string | null {
  if (typeof raw !== 'string') return null
  const text = raw
    .trim()
    .replace(' ', 'T')
    .replace(/ ([+-]\d\d:\d\d)(?::\d\d)?$/, '$1')
  return text && Number.isFinite(Date.parse(text)) ? text : null
}

export function readInfo(i: UpdateInfo): Info {
  return { version: String(i.version), notes: typeof i.notes === 'string' ? i.notes.trim() : '', date: normaliseDate(i.date) }
}

export function friendlyError(text: string): string {
  if (/signature/i.test(text)) return 'A assinatura digital do pacote não confere: a atualização foi recusada e nada foi instalado.'
  if (/network|connect|dns|timeout|timed out|tls|certificate|request/i.test(text))
    return 'Não foi possível falar com o servidor de atualizações (sem internet ou servidor indisponível). O aplicativo continua funcionando.'
  return `Não foi possível atualizar: ${text}`
}

/** The snooze record holds this version with a future end. */
export function snoozed(stored: string | null, version: string, now: number): boolean {
  try {
    const v = JSON.parse(stored ?? 'null')
    return !!v && v.version === version && typeof v.until === 'number' && v.until > now
  } catch {
    return false
  }
}

/** The stored progress interval, or undefined when absent or invalid. */
export function progressInterval(stored: string | null): number | undefined {
  const n = stored === null ? NaN : Number(stored)
  return stored !== null && stored.trim() !== '' && Number.isFinite(n) && n >= 0 ? n : undefined
}

export const megabytes = (bytes: number) => `${(bytes / 1_048_576).toFixed(1).replace('.', ',')} MB`

/** The progress bar's percentage and its line. */
export function progress(downloaded: number, total: number | null): { percent: number; text: string } {
  if (!total) return { percent: 5, text: `${megabytes(downloaded)} baixados` }
  const percent = Math.min(100, Math.round((downloaded / total) * 100))
  return { percent, text: `${megabytes(downloaded)} de ${megabytes(total)} (${percent}%)` }
}

const two = (n: number) => String(n).padStart(2, '0')
/** dd/mm/yyyy of the publication date, as written (no time-zone shift). */
export function dayOf(date: string): string {
  const m = /^(\d{4})-(\d\d)-(\d\d)/.exec(date)
  if (m) return `${m[3]}/${m[2]}/${m[1]}`
  const d = new Date(date)
  return `${two(d.getDate())}/${two(d.getMonth() + 1)}/${d.getFullYear()}`
}

export const SAVE_BEFORE_INSTALL_FAILED =
  'Não consegui guardar seu trabalho neste momento, então NÃO instalei a atualização. Salve ou exporte o que está aberto e tente de novo.'
export const NO_UPDATER = 'A atualização automática existe só no aplicativo instalado.'
