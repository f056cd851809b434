// The studio's dialogs: unapplied edits before leaving a tool or exporting, closing a tab,
// removing or replacing the image, the keyboard shortcuts, the about and release notes, and clearing
// the stored work.
import { state, toolPending } from '../store'
import {
  answerExportPending,
  answerPending,
  closeDialog,
  confirmCloseTab,
  confirmRemoveImage,
  currentTool,
  openDialog,
  type DialogRequest,
} from '../workspace/shell'
import { SHORTCUTS } from '../workspace/shortcuts'
import { Dialog } from './Dialog'
import { HERE, inDesktop } from '../../platform/where'
import { startTour } from '../onboarding/tour'
import { AboutDialog, ReleaseNotesDialog } from '../update/AboutDialogs'
import { clearStoredWork } from '../session/clear_stored'

/** The one dialog open at a time, built from the request in the shell's state. */
export function Dialogs() {
  const d = openDialog.value
  return d ? <DialogFor d={d} /> : null
}

function DialogFor({ d }: { d: DialogRequest }) {
  const s = state.value
  const title = currentTool.value.title
  switch (d.kind) {
    case 'pending':
      return (
        <Dialog
          title="Você possui alterações não aplicadas."
          buttons={[
            { label: 'Continuar editando', onClick: () => answerPending('continue') },
            { label: 'Descartar alterações', onClick: () => answerPending('discard') },
            { label: 'Aplicar e continuar', onClick: () => answerPending('apply') },
          ]}
        >
          <p>
            Em {title} há ajustes que ainda não foram aplicados ao trabalho. Aplicar grava esses ajustes; descartar volta ao que estava aplicado
            antes.
          </p>
        </Dialog>
      )
    case 'export-pending':
      return (
        <Dialog
          title="Há alterações não aplicadas."
          buttons={[
            { label: 'Cancelar', onClick: closeDialog },
            { label: 'Baixar última versão confirmada', onClick: () => answerExportPending('confirmed') },
            { label: 'Aplicar alteração e baixar', onClick: () => answerExportPending('apply') },
          ]}
        >
          <p>
            Em {title} há ajustes que ainda não foram aplicados. O arquivo pode sair com eles (e eles passam a valer no trabalho) ou com a última
            versão aplicada (os ajustes continuam aqui, sem aplicar).
          </p>
        </Dialog>
      )
    case 'close-tab': {
      const edits = d.id === s.activeTab && toolPending.value
      const lost = edits ? ' Os ajustes ainda não aplicados serão descartados: baixe ou aplique antes.' : ''
      return (
        <Dialog
          title="Fechar esta arte?"
          buttons={[
            { label: 'Cancelar', onClick: closeDialog },
            { label: 'Fechar a arte', destructive: true, onClick: () => confirmCloseTab(d.id) },
          ]}
        >
          <p>{inDesktop ? 'Fechar a arte descarta o trabalho dela no estúdio (o arquivo original não muda).' : 'Fechar a arte descarta o trabalho dela neste navegador (o arquivo no seu computador não muda).'}{lost}</p>
        </Dialog>
      )
    }
    case 'remove': {
      const n = s.versions?.list.length ?? 0
      return (
        <Dialog
          title="Remover esta imagem?"
          buttons={[
            { label: 'Cancelar', onClick: closeDialog },
            { label: 'Remover imagem', destructive: true, onClick: confirmRemoveImage },
          ]}
        >
          <p>Esta ação removerá a imagem atual e poderá descartar resultados associados que não estejam salvos.</p>
          <p>
            {`Sai do projeto: ${s.image?.name ?? ''}${n > 1 ? ` e as ${n} versões dela` : ''}${toolPending.value ? ' e os ajustes não aplicados' : ''}`}
            . Gang Sheet e Separar cores não mudam.{s.image?.sample ? '' : ' O arquivo no seu computador não muda.'}
          </p>
        </Dialog>
      )
    }
    case 'replace': {
      const dirty = (s.versions?.list.length ?? 0) > 1 || toolPending.value
      return (
        <Dialog
          title="Substituir a imagem atual?"
          buttons={[
            { label: 'Cancelar', onClick: closeDialog },
            { label: 'Continuar para escolher arquivo', onClick: () => (closeDialog(), d.choose()) },
          ]}
        >
          <p>Você poderá perder alterações e resultados associados à imagem atual.</p>
          <p>
            A imagem só é trocada depois que você escolher um arquivo válido; se cancelar a escolha, nada muda.{' '}
            {dirty
              ? `As versões e as edições desta imagem não ficam guardadas depois da troca: baixe antes o que quiser manter.`
              : 'Esta imagem ainda não tem edições aplicadas.'}
          </p>
        </Dialog>
      )
    }
    case 'shortcuts':
      return (
        <Dialog
          title="Atalhos de teclado"
          buttons={[
            { label: 'Fechar', onClick: closeDialog },
            { label: 'Ver o tutorial', onClick: () => (closeDialog(), startTour()) },
          ]}
        >
          <dl class="shortcut-list">
            {SHORTCUTS.map(([keys, what]) => (
              <div key={keys}>
                <dt>
                  <kbd>{keys}</kbd>
                </dt>
                <dd>{what}</dd>
              </div>
            ))}
          </dl>
        </Dialog>
      )
    case 'about':
      return <AboutDialog />
    case 'notes':
      return <ReleaseNotesDialog />
    case 'clear-stored':
      return (
        <Dialog
          title="Apagar trabalhos guardados?"
          buttons={[
            { label: 'Cancelar', onClick: closeDialog },
            { label: 'Apagar trabalhos guardados', destructive: true, onClick: () => (closeDialog(), void clearStoredWork()) },
          ]}
        >
          <p>
            Apaga {HERE} todas as artes que o estúdio guardou: a sessão que reabre as abas ao iniciar e os projetos salvos, com as cópias dos
            arquivos enviados. Os arquivos originais no seu computador não mudam.
          </p>
          <p>
            {s.tabs.length || s.image
              ? 'As abas abertas continuam aqui até você fechá-las, mas deixam de ser guardadas: ao recarregar ou abrir de novo, elas não voltam. Se você continuar editando, o estúdio volta a guardá-las.'
              : 'Nenhuma aba está aberta agora.'}
          </p>
        </Dialog>
      )
  }
}
