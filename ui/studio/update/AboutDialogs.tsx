// "Sobre o KolmiPro Desktop" (the installed version, the update status and the last check) and
// "Notas da versão" (the available update's notes and the release history). Notes are plain text:
// whatever the update server sends is shown as written, never read as markup.
import { Dialog } from '../components/Dialog'
import { closeDialog, showInfo } from '../workspace/shell'
import { aboutStatus, dayClockOf, lastCheckLine, readLastCheck, RETRY_HINT, showsRetryHint, snoozedUntil } from './about_records'
import { RELEASES } from './release_history'
import { checkForUpdate, installedVersion, publishedUpdate, updateState } from './update'
import { dayOf, DISMISSED_KEY, LAST_CHECK_KEY } from './update_records'
import './update.css'

function stored(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

export function AboutDialog() {
  const s = updateState.value
  // read at each render: the update state changes whenever a check records its outcome
  const last = readLastCheck(stored(LAST_CHECK_KEY))
  const until = snoozedUntil(s, stored(DISMISSED_KEY), Date.now())
  const checking = s.kind === 'checking'
  return (
    <Dialog
      title="Sobre o KolmiPro Desktop"
      onEscape={closeDialog}
      buttons={[
        { label: 'Notas da versão', onClick: () => showInfo('notes') },
        { label: checking ? 'Verificando…' : 'Verificar atualizações', disabled: checking, onClick: () => void checkForUpdate(true) },
        { label: 'Fechar', onClick: closeDialog },
      ]}
    >
      <p>Versão instalada: {installedVersion.value}</p>
      <p class="about-status">{aboutStatus(s)}</p>
      {last && <p class="about-last">{lastCheckLine(last)}</p>}
      {showsRetryHint(last, s) && <p>{RETRY_HINT}</p>}
      {until !== null && s.kind === 'available' && (
        <p>
          Aviso adiado até {dayClockOf(until)}.{' '}
          <button onClick={() => void checkForUpdate(true)}>Ver a atualização {s.info.version}</button>
        </p>
      )}
    </Dialog>
  )
}

export function ReleaseNotesDialog() {
  const update = publishedUpdate.value
  const running = installedVersion.value
  return (
    <Dialog title="Notas da versão" onEscape={closeDialog} buttons={[{ label: 'Fechar', onClick: closeDialog }]}>
      <div class="release-notes">
        {update && (
          <section class="release release-available">
            <h3>{update.version} — disponível para instalar</h3>
            {update.notes ? <pre class="update-notes">{update.notes}</pre> : <p>Sem notas para esta versão.</p>}
          </section>
        )}
        {RELEASES.map((r) => (
          <section class="release" key={r.version}>
            <h3>
              {r.version} ({dayOf(r.date)}){r.version === running ? ' — instalada' : ''}
            </h3>
            <ul>
              {r.notes.map((n) => (
                <li key={n}>{n}</li>
              ))}
            </ul>
          </section>
        ))}
      </div>
    </Dialog>
  )
}
