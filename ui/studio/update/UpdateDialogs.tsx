// The update notice's dialogs: a new version available, the progress of download, save and install,
// and a failure. Release notes are shown as plain text.
import { useEffect, useRef } from 'preact/hooks'
import { takeEscape } from '../components/escape_stack'
import { openDialog } from '../workspace/shell'
import { closeUpdateError, hideNotice, installedVersion, installUpdate, remindLater, updateState } from './update'
import { dayOf, progress, type Info } from './update_records'
import './update.css'

export function UpdateDialogs() {
  const s = updateState.value
  switch (s.kind) {
    case 'available':
      return s.quiet ? null : <Available info={s.info} />
    case 'downloading':
    case 'saving':
    case 'installing':
      return <Progress />
    case 'error':
      // the release notes, when open, stay in front: the error waits for them to close
      return openDialog.value?.kind === 'notes' ? null : (
        <Modal title="Atualização" onBackdrop={closeUpdateError}>
          <p>{s.message}</p>
          <p>Nada foi instalado: a versão {installedVersion.value} continua instalada e utilizável.</p>
          <div class="dialog-buttons">
            <button class="primary" autoFocus onClick={closeUpdateError}>
              Fechar
            </button>
          </div>
        </Modal>
      )
    default:
      return null
  }
}

function Modal(props: { title: string; onBackdrop?: () => void; children: preact.ComponentChildren }) {
  const box = useRef<HTMLDivElement>(null)
  useEffect(() => {
    box.current?.querySelector<HTMLElement>('[autofocus]')?.focus()
    if (!props.onBackdrop) return
    return takeEscape(props.onBackdrop)
  }, [])
  return (
    <div class="dialog-backdrop" onClick={(e) => e.target === e.currentTarget && props.onBackdrop?.()}>
      <div ref={box} class="dialog update-dialog" role="dialog" aria-modal="true" aria-labelledby="update-title">
        <h2 id="update-title">{props.title}</h2>
        <div class="dialog-text">{props.children}</div>
      </div>
    </div>
  )
}

function Available({ info }: { info: Info }) {
  return (
    <Modal title={`Nova versão disponível: KolmiPro Desktop ${info.version}`} onBackdrop={hideNotice}>
      <p>
        Você está na versão {installedVersion.value}. A nova é a {info.version}
        {info.date ? ` (${dayOf(info.date)})` : ''}.
      </p>
      <h3>O que mudou</h3>
      {info.notes ? <pre class="update-notes">{info.notes}</pre> : <p>Sem notas para esta versão.</p>}
      <p>
        O pacote é conferido pela assinatura digital antes de instalar. Seu trabalho aberto é guardado e reaberto depois da atualização; projetos e
        configurações não são tocados.
      </p>
      <p class="note">“Mais tarde” lembra de novo em 24 horas; até lá, a atualização fica no menu Ajuda.</p>
      <div class="dialog-buttons">
        <button title="Lembrar de novo em 24 horas" onClick={remindLater}>
          Mais tarde
        </button>
        <button class="primary" autoFocus onClick={() => void installUpdate()}>
          Atualizar agora
        </button>
      </div>
    </Modal>
  )
}

function Progress() {
  const s = updateState.value
  if (s.kind !== 'downloading' && s.kind !== 'saving' && s.kind !== 'installing') return null
  const p = s.kind === 'downloading' ? progress(s.downloaded, s.total) : null
  return (
    <Modal title={`Atualizando para ${s.info.version}`}>
      {p && (
        <>
          <p>Baixando a atualização…</p>
          <progress class="update-progress" max={100} value={p.percent} />
          <p>{p.text}</p>
        </>
      )}
      {s.kind === 'saving' && <p>Download conferido (assinatura válida). Guardando seu trabalho antes de fechar…</p>}
      {s.kind === 'installing' && <p>Instalando. O aplicativo vai fechar e abrir de novo na versão {s.info.version}.</p>}
    </Modal>
  )
}
