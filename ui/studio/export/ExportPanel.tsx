// "Exportar arquivo": the formats the tools offer, the chosen one's details and its run.
import { useEffect, useRef } from 'preact/hooks'
import { state } from '../store'
import { FORMAT_DETAILS } from '../tools/panels'
import type { ExportFormat } from '../tools/tool'
import { currentTool, registerExportHandler } from '../workspace/shell'
import {
  chosenFormat,
  closeExportPanel,
  exportError,
  exportPanelOpen,
  exportRunBlocked,
  exportStatus,
  formats,
  openExportPanel,
  pickFormat,
  runChosenFormat,
} from './export_panel'
import { streamCancel, streamShare } from './export_progress'
import './export.css'

/** "Exportar arquivo": opened by the header's "Exportar"; Escape or a click outside closes it. */
export function ExportPanel() {
  useEffect(() => {
    registerExportHandler(openExportPanel)
    return () => registerExportHandler(null)
  }, [])
  return exportPanelOpen.value ? <Panel /> : null
}

function Panel() {
  const root = useRef<HTMLDivElement>(null)
  useEffect(() => {
    const outside = (e: PointerEvent) => {
      const t = e.target as Element | null
      // The header button toggles the panel itself; a dialog the panel opened is not "outside".
      if (!t || root.current?.contains(t) || t.closest('.dialog-backdrop, .export-button')) return
      closeExportPanel()
    }
    // Escape closes the panel and nothing else (not the crop editor under it); an open dialog answers first.
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || document.querySelector('.dialog-backdrop')) return
      e.stopPropagation()
      closeExportPanel()
    }
    document.addEventListener('pointerdown', outside, true)
    document.addEventListener('keydown', onKey, true)
    return () => {
      document.removeEventListener('pointerdown', outside, true)
      document.removeEventListener('keydown', onKey, true)
    }
  }, [])
  const ownTool = !!currentTool.value.ownsArea
  return (
    <div class="export-panel" ref={root} role="dialog" aria-label="Exportar arquivo">
      <h2>Exportar arquivo</h2>
      {ownTool ? <p class="export-line">Abrindo a ferramenta…</p> : <FormatChoice />}
      <section class="export-about">
        <h3>Sobre o arquivo</h3>
        <p>
          O PNG leva a resolução gravada (abre no tamanho certo no RIP e no Photoshop). Na impressão DTF o branco de base é feito pela própria
          impressora; confira a cor e o tamanho dos pontos antes de imprimir.
        </p>
      </section>
    </div>
  )
}

function FormatChoice() {
  const all = formats.value
  const chosenId = chosenFormat.value
  const chosen = all.find((f) => f.id === chosenId)?.format ?? null
  const unavailable = all.filter((f) => f.reason !== null)
  return (
    <>
      <fieldset class="export-formats">
        <legend>Formato</legend>
        {all.map((f) => (
          <label class={f.reason ? 'unavailable' : ''}>
            <input type="radio" name="export-format" checked={f.id === chosenId} disabled={f.reason !== null} onChange={() => pickFormat(f.id)} />
            {f.label}
            {f.reason ? ' (indisponível)' : ''}
          </label>
        ))}
      </fieldset>
      {chosen ? <Chosen format={chosen} /> : <p class="export-line">Nenhum formato disponível</p>}
      {unavailable.length > 0 && (
        <section class="export-unavailable">
          <h3>Indisponíveis agora</h3>
          <ul>
            {unavailable.map((f) => (
              <li>
                {f.label}: {f.reason}
              </li>
            ))}
          </ul>
        </section>
      )}
    </>
  )
}

/** The run's status; while a file is written as it is made, how much of it and "Cancelar". */
function StatusLine() {
  const share = streamShare.value
  const cancel = streamCancel.value
  if (share === null) {
    return (
      <p class="export-status" role="status">
        {exportStatus.value}
      </p>
    )
  }
  return (
    <p class="export-status export-streaming" role="status">
      <span>Gravando o arquivo… {Math.floor(share * 100)} %</span>
      {cancel && (
        <button type="button" class="export-cancel" onClick={cancel}>
          Cancelar
        </button>
      )}
    </p>
  )
}

function Chosen({ format }: { format: ExportFormat }) {
  const Details = FORMAT_DETAILS[format.id]
  return (
    <>
      <p class="export-description">{format.description(state.value)}</p>
      {Details && <Details />}
      <button class="primary export-run" disabled={exportRunBlocked.value} onClick={runChosenFormat}>
        {format.runLabel}
      </button>
      <StatusLine />
      {exportError.value && (
        <p class="export-error" role="alert">
          {exportError.value}
        </p>
      )}
    </>
  )
}

