// "Pontos e tamanho": the quality levels, the print size (width, resulting height, PNG resolution:
// the section the menu's "Tamanho de impressão e resolução…" lands on), the screen ruling and the
// dot shape.
import { useEffect, useRef } from 'preact/hooks'
import { applyQualityLevel, currentQualityLevel, qualityLevels } from '../../../halftone/quality'
import { printDpiChoices, type DotShape, type HalftoneSettings } from '../../../halftone/settings'
import { isHost } from '../../../platform/host'
import { formatDecimal } from '../../format'
import { choosePrintDpi, dpiChosenByHand } from '../../store'
import { Choice, Slider } from './controls'
import { PRINT_SIZE_SECTION, printSizeRequest, takePrintSizeRequest } from './panel_state'
import { qualityCaption, valueText, widthFromEntry } from './panel_texts'

type Props = Readonly<{ cfg: HalftoneSettings; set: (cfg: HalftoneSettings) => void; heightCm: number; resolutionNote: string | null }>

const DPI_CHOICES = printDpiChoices(isHost())
const QUICK_LPI = [25, 35, 45, 55]
const SHAPES: readonly { id: DotShape; label: string }[] = [
  { id: 'circle', label: 'Círculo' },
  { id: 'square', label: 'Quadrado' },
  { id: 'diamond', label: 'Losango' },
  { id: 'line', label: 'Linha' },
]

export function DotsGroup({ cfg, set, heightCm, resolutionNote }: Props) {
  const level = currentQualityLevel(cfg)
  return (
    <div class="ht-group">
      <fieldset class="ht-choice">
        <legend>Qualidade</legend>
        <div class="ht-tiles">
          {qualityLevels.map((l) => (
            <button key={l.id} type="button" class="ht-tile" aria-pressed={level?.id === l.id} onClick={() => set(applyQualityLevel(cfg, l.id, dpiChosenByHand.value))}>
              <span>{l.label}</span>
              <small>{l.lpi} LPI</small>
            </button>
          ))}
        </div>
      </fieldset>
      <p class="caption">{qualityCaption(cfg)}</p>
      <PrintSize cfg={cfg} set={set} heightCm={heightCm} resolutionNote={resolutionNote} />
      <Slider
        label="Linhatura (LPI)"
        value={cfg.lpi}
        min={10}
        max={80}
        step={1}
        text={valueText.lpi(cfg.lpi)}
        ends={['pontos grandes', 'pontos pequenos']}
        onChange={(lpi) => set({ ...cfg, lpi })}
      />
      <div class="ht-quick" role="group" aria-label="Linhaturas rápidas">
        {QUICK_LPI.map((v) => (
          <button key={v} type="button" aria-pressed={cfg.lpi === v} onClick={() => set({ ...cfg, lpi: v })}>
            {v}
          </button>
        ))}
      </div>
      <Choice legend="Formato do ponto" value={cfg.shape} options={SHAPES} onPick={(shape) => set({ ...cfg, shape })} />
    </div>
  )
}

function PrintSize({ cfg, set, heightCm, resolutionNote }: Props) {
  const section = useRef<HTMLElement>(null)
  const width = useRef<HTMLInputElement>(null)
  const request = printSizeRequest.value
  useEffect(() => {
    if (!takePrintSizeRequest()) return
    section.current?.scrollIntoView({ block: 'nearest' })
    width.current?.focus()
    width.current?.select()
  }, [request])
  return (
    <section class="ht-size" data-section={PRINT_SIZE_SECTION} ref={section} aria-label="Tamanho de impressão e resolução">
      <label class="ht-field">
        Largura da arte (cm)
        <span class="ht-size-row">
          <input
            ref={width}
            type="number"
            min={3}
            max={100}
            step={0.5}
            value={cfg.widthCm}
            onChange={(e) => {
              const input = e.currentTarget as HTMLInputElement
              const widthCm = widthFromEntry(input.value)
              input.value = String(widthCm)
              set({ ...cfg, widthCm })
            }}
          />
          <span class="ht-height">× {formatDecimal(heightCm, 1)} cm</span>
        </span>
      </label>
      <fieldset class="ht-choice">
        <legend>Resolução do PNG</legend>
        <div class="segmented">
          {DPI_CHOICES.map((d) => (
            <button key={d} type="button" aria-pressed={cfg.dpi === d} onClick={() => choosePrintDpi(d)}>
              {d} DPI
            </button>
          ))}
        </div>
      </fieldset>
      {resolutionNote && <p class="ht-warning">{resolutionNote}</p>}
    </section>
  )
}
