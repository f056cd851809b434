// The export panel's details of the artwork's two formats: the print PNG (size, resolution, halftone,
// DPI choice, notes) and the halftone SVG.
import { useEffect, useState } from 'preact/hooks'
import { printDpiChoices } from '../../halftone/settings'
import { isHost } from '../../platform/host'
import type { ExportSize } from '../../workers/halftone_protocol'
import { exportSize } from '../../halftone/plan_client'
import { committedFrame } from '../document/crop_edits'
import { croppedNativeSize } from '../document/crop_frame'
import { choosePrintDpi, state } from '../store'
import { confirmedSpec, specHeightCm, type ExportSpec } from './export_spec'
import { specDotCount } from './export_runs'
import { limitNote, presetDpiHint, resolutionNote, sizeCm, sizePx } from './formats'
import { isVectorArt } from './vector_print'

const DPI_CHOICES = printDpiChoices(isHost())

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

export function PngDetails() {
  const { s, spec, w, h, dpi, size } = usePrintSize()
  const dots = useDotCount(spec)
  const image = s.image!
  const px = size ? sizePx(size.widthPx, size.heightPx) : '…'
  const shownDpi = size?.dpi ?? dpi
  const frame = committedFrame(s)
  const native = croppedNativeSize(frame, image.native)
  // A vector file is drawn at the print's resolution: its working raster's width is no limit.
  const note = isVectorArt(image) ? null : resolutionNote({ nativeW: native.w, widthCm: w, dpi, cropped: !!frame, sample: image.sample })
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
        {frame && (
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
            <input type="radio" name="export-dpi" checked={s.cfg.dpi === d} onChange={() => choosePrintDpi(d)} />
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

export function SvgDetails() {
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
