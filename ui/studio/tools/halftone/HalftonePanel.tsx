// The Halftone tool's panel: the opening line, the applied strip, "Cor e intensidade" and "Pontos e
// tamanho" (tabs on wide screens), "Ajustes avançados" and "Detalhes do processamento". Every
// control writes the studio's live settings; nothing enters the artwork until the shell's apply.
import type { HalftoneSettings } from '../../../halftone/settings'
import { useNarrow } from '../../components/use_narrow'
import { committedFrame } from '../../document/crop_edits'
import { printedHeightCm } from '../../document/artwork'
import { croppedNativeSize } from '../../document/crop_frame'
import { committedHalftone, withdrawHalftone } from '../../document/stage_edits'
import { resolutionNote } from '../../export/formats'
import { commitStage, setLiveSettings, state } from '../../store'
import { shirtOf } from '../camiseta/mockup_state'
import { AdvancedGroup } from './AdvancedGroup'
import { ColourGroup } from './ColourGroup'
import { detailsRows } from './details_rows'
import { DotsGroup } from './DotsGroup'
import { panelTab, showPanelTab } from './panel_state'
import { introLine, MEASURED_CAVEAT, minDotWarning, nearlyNothingLeft } from './panel_texts'
import { liveBackgroundLine, livePlanDetails, useResolved } from './plan_details'
import './halftone_panel.css'

const set = (cfg: HalftoneSettings) => setLiveSettings(cfg)

export function HalftonePanel() {
  const s = state.value
  const image = s.image!
  const cfg = s.cfg
  const narrow = useNarrow()
  const frame = committedFrame(s)
  const heightCm = printedHeightCm(cfg.widthCm, image, s.cropInForce)
  const resolved = useResolved(cfg, heightCm)
  const plan = livePlanDetails()
  const native = croppedNativeSize(frame, image.native)
  // The warnings compare with the shirt the mockup shows (the fabric reference until one is chosen).
  const mockupShirt = shirtOf(s)
  const note = resolutionNote({ nativeW: native.w, widthCm: cfg.widthCm, dpi: cfg.dpi, cropped: !!frame, sample: image.sample })
  const leftover = nearlyNothingLeft(cfg.processing, plan?.stats ?? null, mockupShirt)
  const tab = panelTab.value
  const colour = <ColourGroup cfg={cfg} set={set} removeColor={resolved?.removeColor ?? null} mockupShirt={mockupShirt} />
  const dots = <DotsGroup cfg={cfg} set={set} heightCm={heightCm} resolutionNote={note} />
  const minDot = minDotWarning(cfg)
  return (
    <div class="ht-panel">
      <p class="caption">{introLine(cfg.lpi)}</p>
      {committedHalftone(s).applied && (
        <div class="ht-applied" role="status">
          <span>Halftone aplicado ao trabalho</span>
          <button type="button" onClick={() => commitStage(withdrawHalftone)}>
            Não usar halftone
          </button>
        </div>
      )}
      {leftover && <p class="ht-warning">{leftover}</p>}
      {narrow ? (
        <>
          <h3>Cor e intensidade</h3>
          {colour}
          <h3>Pontos e tamanho</h3>
          {dots}
        </>
      ) : (
        <>
          <div class="ht-tabs" role="tablist">
            <button type="button" role="tab" aria-selected={tab === 'cor'} onClick={() => showPanelTab('cor')}>
              Cor e intensidade
            </button>
            <button type="button" role="tab" aria-selected={tab === 'pontos'} onClick={() => showPanelTab('pontos')}>
              Pontos e tamanho
            </button>
          </div>
          <div role="tabpanel">{tab === 'cor' ? colour : dots}</div>
        </>
      )}
      <AdvancedGroup cfg={cfg} set={set} bigDots={resolved?.bigDots ?? null} histogram={plan?.histogram ?? null} backgroundLine={liveBackgroundLine(cfg)} />
      <details class="ht-details">
        <summary>Detalhes do processamento</summary>
        <dl>
          {detailsRows(cfg.processing, image.native, plan).map(([k, v]) => (
            <div key={k}>
              <dt>{k}</dt>
              <dd>{v}</dd>
            </div>
          ))}
        </dl>
        {minDot && <p class="ht-warning">{minDot}</p>}
        <p class="caption">{MEASURED_CAVEAT}</p>
      </details>
    </div>
  )
}
