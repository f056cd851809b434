// The dialog "KolmiCheck — pré-impressão": a pre-press check of the current image for a print width,
// run locally (check_client.ts), with the preview's 4 × 4 grid coloured by severity and each finding
// pointing to the tool that fixes it. The check never changes the artwork.
import { signal } from '@preact/signals'
import { useEffect, useRef, useState } from 'preact/hooks'
import { currentImage, settledCurrentImage, type CurrentImage } from '../studio/crop/current_image'
import { setLiveSettings, state } from '../studio/store'
import { isBuilt } from '../studio/workspace/built'
import { isVectorArt } from '../studio/export/vector_print'
import { takeEscape } from '../studio/components/escape_stack'
import { selectTool } from '../studio/workspace/shell'
import { openPrintSize } from '../studio/tools/halftone/open_print_size'
import { widthFromEntry } from '../studio/tools/halftone/panel_texts'
import { silkTool } from '../studio/tools/silk'
import type { ToolId } from '../studio/tools/tool_record'
import { formatDecimal } from '../studio/format'
import { createCheckClient, type CheckClient } from './check_client'
import { cellFills, DEFAULT_MIN_DETAIL_MM, FORM_INVALID, GRID_LINE, readCheckForm } from './check_form'
import { CHECK_CANCELLED, cellNames, GRID_SIZE, type CheckReport, type FindingId } from './check_report'
import './check.css'

const PREVIEW_MAX_W = 520
const UNREADABLE = 'Não foi possível ler a imagem.'

const open = signal(false)

/** Opens the dialog (image panel "KolmiCheck", Ferramentas → "KolmiCheck (pré-impressão)…"). */
export function openKolmiCheck(): void {
  if (state.peek().image) open.value = true // an action: no subscription
}

export function KolmiCheckHost() {
  return open.value ? <CheckDialog onClose={() => (open.value = false)} /> : null
}

let client: CheckClient | null = null // one per page; each analysis makes its own worker

function CheckDialog(props: { onClose: () => void }) {
  const s = state.value
  const source = currentImage.value
  const name = s.image?.name ?? ''
  const [widthText, setWidthText] = useState(() => formatDecimal(s.cfg.widthCm))
  const [detailText, setDetailText] = useState(() => formatDecimal(DEFAULT_MIN_DETAIL_MM))
  const [running, setRunning] = useState(false)
  const [report, setReport] = useState<CheckReport | null>(null)
  const [error, setError] = useState('')
  const [highlight, setHighlight] = useState<FindingId | null>(null)
  const closeButton = useRef<HTMLButtonElement>(null)
  const run = useRef(0) // only the latest analysis may show its result

  const analyse = () => {
    const values = readCheckForm(widthText, detailText)
    if (!values) return setError(FORM_INVALID)
    const id = ++run.current
    setError('')
    setRunning(true)
    // A crop's region may still be on its way from the file: analyse the image it brings.
    const analysis = settledCurrentImage().then((src) => {
      if (!src) throw new Error(UNREADABLE)
      if (id !== run.current) throw new Error(CHECK_CANCELLED)
      const { raster, native } = src
      client ??= createCheckClient()
      return client.run({ data: raster.data, w: raster.width, h: raster.height, nativeW: native.w, nativeH: native.h, vector: isVectorArt(state.peek().image), ...values })
    })
    analysis.then(
      (r) => {
        if (id !== run.current) return
        setReport(r)
        setHighlight(null)
        setRunning(false)
      },
      (e: unknown) => {
        if (id !== run.current) return
        const message = e instanceof Error ? e.message : String(e)
        setRunning(false)
        if (message !== CHECK_CANCELLED) setError(message)
      },
    )
  }
  const cancel = () => {
    run.current++
    client?.cancel()
    setRunning(false)
  }
  const close = () => {
    cancel()
    props.onClose()
  }
  const fix = (tool: ToolId, finding?: FindingId) => {
    close()
    if (finding !== 'dpi') return selectTool(tool)
    // The resolution's fix lands on the print size controls, with the width typed here offered there.
    // The field's own range applies (a width typed beyond it is offered at the nearest end).
    const typed = readCheckForm(widthText, detailText)
    const cfg = state.peek().cfg
    const widthCm = typed ? widthFromEntry(String(typed.widthCm)) : cfg.widthCm
    if (widthCm !== cfg.widthCm) setLiveSettings({ ...cfg, widthCm })
    openPrintSize()
  }

  useEffect(() => {
    const before = document.activeElement as HTMLElement | null
    closeButton.current?.focus()
    analyse()
    const release = takeEscape(close)
    return () => {
      release()
      run.current++
      client?.cancel()
      before?.focus()
    }
  }, [])

  return (
    <div class="dialog-backdrop">
      <div class="dialog check-dialog" role="dialog" aria-modal="true" aria-labelledby="check-title">
        <div class="check-head">
          <h2 id="check-title">KolmiCheck — pré-impressão</h2>
          <button ref={closeButton} class="ghost check-close" aria-label="Fechar o KolmiCheck" title="Fechar o KolmiCheck" onClick={close}>
            ×
          </button>
        </div>
        <p class="check-line">{name} · análise local, nada é enviado. Estimativas: não garantem o resultado da impressão.</p>
        <form
          class="check-form"
          onSubmit={(e) => {
            e.preventDefault()
            analyse()
          }}
        >
          <label>
            Largura de impressão (cm)
            <input type="text" inputMode="decimal" value={widthText} onInput={(e) => setWidthText(e.currentTarget.value)} />
          </label>
          <label>
            Menor detalhe do processo (mm)
            <input type="text" inputMode="decimal" value={detailText} onInput={(e) => setDetailText(e.currentTarget.value)} />
          </label>
          <button type="submit" class="primary" disabled={running}>
            {running ? 'Analisando…' : 'Analisar de novo'}
          </button>
          {running && (
            <button type="button" onClick={cancel}>
              Cancelar
            </button>
          )}
        </form>
        {error && (
          <p class="error-line" role="alert">
            {error}
          </p>
        )}
        <div class="check-body">
          {source && (
            <figure class="check-preview">
              <CheckPreview source={source} report={report} highlight={highlight} />
              <figcaption class="caption">
                Grade {GRID_SIZE}×{GRID_SIZE}: as regiões coloridas têm o problema escolhido (toque num achado para destacar).
              </figcaption>
            </figure>
          )}
          <div class="check-report" aria-live="polite">
            {!report ? (
              running && <p class="note">Analisando a imagem no seu computador…</p>
            ) : (
              <>
                <p class="check-summary">{report.summary}</p>
                {report.findings.map((f) => (
                  <section key={f.id} class={`check-finding sev-${f.severity}`}>
                    <div class="check-finding-head">
                      <span class="check-sev">{f.severityLabel}</span>
                      <strong>{f.title}</strong>
                    </div>
                    <p>{f.detail}</p>
                    {f.cells.length > 0 && <p class="caption">Regiões: {cellNames(f.cells)}</p>}
                    <div class="check-finding-actions">
                      {f.cells.length > 0 && (
                        <button aria-pressed={highlight === f.id} onClick={() => setHighlight(highlight === f.id ? null : f.id)}>
                          {highlight === f.id ? 'Mostrar todas' : 'Destacar na imagem'}
                        </button>
                      )}
                      {f.fix && isBuilt(f.fix.tool) && <button onClick={() => fix(f.fix!.tool, f.id)}>{f.fix.label}</button>}
                    </div>
                  </section>
                ))}
              </>
            )}
            <section class="check-guide">
              <p>
                <strong>DTF:</strong> confira o fundo transparente, os halos e a resolução; a base branca depende do RIP — valide com a impressão de teste.
              </p>
              <p>
                <strong>Silk:</strong> detalhes finos e resíduos viram problemas de tela; una tons de suavização no Separar cores antes de gravar.
              </p>
              {isBuilt(silkTool.id) && <button onClick={() => fix(silkTool.id)}>Abrir Separar cores (Silk)</button>}
            </section>
          </div>
        </div>
      </div>
    </div>
  )
}

/** The image at most 520 px wide on a checkerboard, the grid and the cells' severity fills. */
function CheckPreview(props: { source: CurrentImage; report: CheckReport | null; highlight: FindingId | null }) {
  const ref = useRef<HTMLCanvasElement>(null)
  const { source, report, highlight } = props
  useEffect(() => {
    const c = ref.current
    if (!c) return
    const r = source.raster
    const scale = Math.min(1, PREVIEW_MAX_W / r.width)
    const w = Math.max(1, Math.round(r.width * scale))
    const h = Math.max(1, Math.round(r.height * scale))
    c.width = w
    c.height = h
    const ctx = c.getContext('2d')!
    for (let y = 0; y < h; y += 8) {
      for (let x = 0; x < w; x += 8) {
        ctx.fillStyle = ((x + y) / 8) % 2 ? '#9aa1ab' : '#7d8590'
        ctx.fillRect(x, y, 8, 8)
      }
    }
    const src = new OffscreenCanvas(r.width, r.height)
    src.getContext('2d')!.putImageData(new ImageData(r.data as Uint8ClampedArray<ArrayBuffer>, r.width, r.height), 0, 0)
    ctx.imageSmoothingQuality = 'high'
    ctx.drawImage(src, 0, 0, w, h)
    if (report) {
      cellFills(report, highlight).forEach((fill, i) => {
        if (!fill) return
        const col = i % GRID_SIZE
        const row = Math.floor(i / GRID_SIZE)
        ctx.fillStyle = fill
        ctx.fillRect((col * w) / GRID_SIZE, (row * h) / GRID_SIZE, w / GRID_SIZE, h / GRID_SIZE)
      })
    }
    ctx.strokeStyle = GRID_LINE
    ctx.lineWidth = 1
    ctx.beginPath()
    for (let k = 1; k < GRID_SIZE; k++) {
      const x = Math.round((k * w) / GRID_SIZE) + 0.5
      const y = Math.round((k * h) / GRID_SIZE) + 0.5
      ctx.moveTo(x, 0)
      ctx.lineTo(x, h)
      ctx.moveTo(0, y)
      ctx.lineTo(w, y)
    }
    ctx.stroke()
  }, [source, report, highlight])
  return <canvas ref={ref} class="check-canvas" />
}
