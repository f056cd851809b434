// The session's status in the header (a coloured dot and a word) and its note line under the header.
import { state } from '../store'
import './session.css'
import { sessionNote, sessionStatus, type SessionStatus } from './session'

const two = (n: number) => String(n).padStart(2, '0')

export function statusText(s: SessionStatus): string {
  switch (s.kind) {
    case 'saving':
      return 'Salvando…'
    case 'saved': {
      const d = new Date(s.at)
      return `Salvo às ${two(d.getHours())}:${two(d.getMinutes())}`
    }
    case 'error':
      return 'Erro ao salvar'
    case 'other':
      return 'Outra aba guarda a sessão'
    case 'idle':
      return ''
  }
}

/** Shown while an image is open and the session is not idle. */
export function SessionBadge() {
  const s = sessionStatus.value
  if (!state.value.image || s.kind === 'idle') return null
  return (
    <span class={`session-badge session-${s.kind}`} role="status">
      <span class="session-dot" aria-hidden="true" />
      {statusText(s)}
    </span>
  )
}

/** The error message or the reader's note, as a line under the header. */
export function SessionNote() {
  const s = sessionStatus.value
  const text = s.kind === 'error' ? s.message : sessionNote.value
  return text ? <p class="session-note note">{text}</p> : null
}
