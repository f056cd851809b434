import { useEffect, useRef, useState } from 'preact/hooks'
import type { PrintDpi } from '../../halftone/settings'
import type { ExportSize } from '../../workers/halftone_protocol'
import { exportSize } from '../../halftone/plan_client'
import { croppedNativeSize } from '../document/crop_frame'
import { setLiveSettings, state } from '../store'
import { registerExportHandler } from '../workspace/shell'
import { confirmedSpec, specHeightCm, type ExportSpec } from './export_spec'
import { specDotCount } from './export_runs'
import {
  chosenFormat,
  closeExportPanel,
  exportError,
  exportPanelOpen,
  exportRunning,
  exportStatus,
  formats,
  openExportPanel,
  pickFormat,
  runChosenFormat,
} from './export_panel'
import { limitNote, presetDpiHint, resolutionNote, sizeCm, sizePx, type ExportFormat } from './formats'
import './export.css'

const DPI_CHOICES: readonly PrintDpi[] = [150, 300, 600]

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
  const stage = state.value.stage
  const ownTool = stage === 'gang' || stage === 'silk'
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
  const chosen = all.find((f) => f.id === chosenId) ?? null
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

function Chosen({ format }: { format: ExportFormat }) {
  return (
    <>
      <p class="export-description">{format.description}</p>
      {format.id === 'png' ? <PngDetails /> : <SvgDetails />}
      <button class="primary export-run" disabled={exportRunning.value} onClick={runChosenFormat}>
        {format.runLabel}
      </button>
      <p class="export-status" role="status">
        {exportStatus.value}
      </p>
      {exportError.value && (
        <p class="export-error" role="alert">
          {exportError.value}
        </p>
      )}
    </>
  )
}

/** The confirmed print size and the export size the engine computes for it. */
function usePrintSize() {
  const s = state.value
  const spec = confirmedSpec(s)
  const w = spec.cfg.widthCm
  const h = s.image ? specHeightCm(spec, s.image) : 0
  const dpi = spec.cfg.dpi
  const [size, setSize] = useState<ExportSize | null>(null)
  useEffect(() => {
    let live = true
    setSize(null)
    exportSize(w, h, dpi).then(
      (r) => live && setSize(r),
      (e: unknown) => console.warn('exportação: tamanho não calculado', e),
    )
    return () => void (live = false)
  }, [w, h, dpi])
  return { s, spec, w, h, dpi, size }
}

/** The dots of the applied halftone, counted in the halftone worker; null until known. */
function useDotCount(spec: ExportSpec): number | null {
  const [dots, setDots] = useState<number | null>(null)
  const key = spec.htApplied ? `${state.value.image?.key}|${JSON.stringify(spec)}` : ''
  useEffect(() => {
    setDots(null)
    if (!key) return
    let live = true
    specDotCount(state.peek(), spec).then(
      (n) => live && setDots(n),
      (e: unknown) => console.warn('exportação: pontos não contados', e),
    )
    return () => void (live = false)
  }, [key])
  return dots
}

function PngDetails() {
  const { s, spec, w, h, dpi, size } = usePrintSize()
  const dots = useDotCount(spec)
  const image = s.image!
  const px = size ? sizePx(size.widthPx, size.heightPx) : '…'
  const shownDpi = size?.dpi ?? dpi
  const native = croppedNativeSize(s.committed.frame, image.native)
  const note = resolutionNote({ nativeW: native.w, widthCm: w, dpi, cropped: !!s.committed.frame, sample: image.sample })
  return (
    <div class="export-details">
      <dl>
        <dt>Tamanho</dt>
        <dd>{sizeCm(w, h)}</dd>
        <dt>Resolução</dt>
        <dd>
          {px} · {shownDpi} DPI
        </dd>
        <dt>Fundo</dt>
        <dd>Transparente</dd>
        <dt>Halftone</dt>
        <dd>{spec.htApplied ? `Aplicado${dots ? ` · ${dots.toLocaleString('pt-BR')} pontos` : ''}` : 'Não aplicado'}</dd>
        {s.committed.frame && (
          <>
            <dt>Recorte</dt>
            <dd>Aplicado</dd>
          </>
        )}
      </dl>
      <fieldset class="export-dpi">
        <legend>Resolução do PNG</legend>
        {DPI_CHOICES.map((d) => (
          <label>
            <input type="radio" name="export-dpi" checked={s.cfg.dpi === d} onChange={() => setLiveSettings({ ...s.cfg, dpi: d })} />
            {d} DPI
          </label>
        ))}
      </fieldset>
      <p class="export-line">
        {px} · {shownDpi} DPI · {sizeCm(w, h)} · fundo transparente{presetDpiHint(spec.cfg, spec.htApplied)}
      </p>
      {note && <p class="export-note">{note}</p>}
      {size?.limited && <p class="export-note">{limitNote(dpi, size.dpi)}</p>}
    </div>
  )
}

function SvgDetails() {
  const s = state.value
  const spec = confirmedSpec(s)
  const h = s.image ? specHeightCm(spec, s.image) : 0
  const hybrid = spec.cfg.processing === 'selective'
  return (
    <p class="export-line">
      {sizeCm(spec.cfg.widthCm, h)} · fundo transparente ·{' '}
      {hybrid ? 'SVG híbrido (vetor + PNG): os pontos são vetoriais; as áreas sólidas vão como imagem PNG embutida.' : 'SVG vetorial: cada ponto é uma curva.'}
    </p>
  )
}
