// "Cor e intensidade": the preset, the notice of the modes without dots, the colour that becomes
// dots (or is removed), the tolerances and reach, the dot inks, and "Mais opções" with the modes.
import { fabricReferences, inkSwatches, removalSwatches } from '../../../halftone/colors'
import { applyHalftonePreset, currentHalftonePreset, halftonePresets, type HalftonePresetId } from '../../../halftone/presets'
import { setColorTolerance, type HalftoneSettings } from '../../../halftone/settings'
import { EYEDROPPER_BANNER, EYEDROPPER_LABEL, halftoneEyedropper, startHalftoneEyedropper, stopHalftoneEyedropper } from '../../viewer/halftone_eyedropper'
import { Card, Slider, Swatches } from './controls'
import { inkContrastWarning, MODES, modeText, noDotsNotice, presetCaption, removalInfo, valueText } from './panel_texts'
import { panelShows } from './panel_rules'

type Props = Readonly<{ cfg: HalftoneSettings; set: (cfg: HalftoneSettings) => void; removeColor: string | null; mockupShirt: string }>

export function ColourGroup({ cfg, set, removeColor, mockupShirt }: Props) {
  const shows = panelShows(cfg)
  const preset = currentHalftonePreset(cfg)
  const notice = noDotsNotice(cfg.processing)
  const inkWarning = cfg.processing === 'mono' ? inkContrastWarning(cfg.inkColor, mockupShirt) : null
  return (
    <div class="ht-group">
      <label class="ht-field">
        Preset
        <select value={preset?.id ?? ''} onChange={(e) => set(applyHalftonePreset(cfg, (e.currentTarget as HTMLSelectElement).value as HalftonePresetId))}>
          {!preset && (
            <option value="" disabled>
              Personalizado
            </option>
          )}
          {halftonePresets.map((p) => (
            <option key={p.id} value={p.id}>
              {p.label}
            </option>
          ))}
        </select>
      </label>
      <p class="caption">{presetCaption(cfg)}</p>
      {notice && (
        <div class="ht-notice" role="note">
          <strong>{notice.title}</strong>
          <p class="caption">{notice.text}</p>
          <button type="button" onClick={() => set({ ...cfg, processing: 'selective' })}>
            Usar Halftone seletivo (recomendado)
          </button>
        </div>
      )}
      {shows.colourCard && <RemovalCard cfg={cfg} set={set} removeColor={removeColor} />}
      {shows.colourCard && (
        <Slider label="Tolerância da cor" value={cfg.levelBlack} min={0} max={150} step={1} text={valueText.colorTolerance(cfg.levelBlack)} onChange={(v) => set(setColorTolerance(cfg, v))} />
      )}
      {shows.reach && (
        <Slider
          label="Alcance dos pontos"
          value={cfg.fadeMm}
          min={0.5}
          max={20}
          step={0.5}
          text={valueText.fade(cfg.fadeMm)}
          ends={['só junto à cor escolhida', 'sem limite']}
          onChange={(fadeMm) => set({ ...cfg, fadeMm })}
        />
      )}
      {shows.blackCard && (
        <Card title="Pontos só no preto">
          <Slider
            label="Tolerância do preto"
            value={cfg.blackTolerance}
            min={0}
            max={100}
            step={1}
            text={valueText.plain(cfg.blackTolerance, 0)}
            ends={['só o preto puro', 'inclui tons escuros']}
            onChange={(blackTolerance) => set({ ...cfg, blackTolerance })}
          />
        </Card>
      )}
      {shows.inkSwatches && (
        <Swatches
          legend="Cor dos pontos"
          value={cfg.inkColor}
          swatches={inkSwatches.map((w) => ({ hex: w.hex, label: w.name }))}
          other="Escolher outra cor dos pontos"
          onPick={(inkColor) => set({ ...cfg, inkColor })}
        />
      )}
      {inkWarning && <p class="ht-warning">{inkWarning}</p>}
      {shows.imageColourCaption && <p class="caption">Cada ponto leva a cor da imagem.</p>}
      <details class="ht-more">
        <summary>
          Mais opções <small>modo e cor do tecido</small>
        </summary>
        <fieldset class="ht-modes">
          <legend>Modo</legend>
          {MODES.map((m) => (
            <label key={m.id}>
              <input type="radio" name="ht-mode" checked={cfg.processing === m.id} onChange={() => set({ ...cfg, processing: m.id })} />
              {m.label}
              {m.id === 'selective' && <span class="badge">recomendado</span>}
            </label>
          ))}
        </fieldset>
        <p class="caption">{modeText(cfg.processing).hint}</p>
        {shows.restoreOriginal && (
          <button type="button" onClick={() => set({ ...cfg, processing: 'original' })}>
            Restaurar original
          </button>
        )}
      </details>
    </div>
  )
}

function RemovalCard({ cfg, set, removeColor }: Omit<Props, 'mockupShirt'>) {
  const removing = cfg.processing === 'remove'
  const pickRemoval = (hex: string) => set({ ...cfg, followShirt: false, removeColor: hex })
  const picking = halftoneEyedropper.value
  return (
    <Card title={removing ? 'Cor a remover' : 'Cor que vira pontos'}>
      <button type="button" class="ht-eyedropper" aria-pressed={picking} title={EYEDROPPER_BANNER} onClick={() => (picking ? stopHalftoneEyedropper() : startHalftoneEyedropper())}>
        {EYEDROPPER_LABEL}
      </button>
      <label class="ht-check">
        <input type="checkbox" checked={cfg.followShirt} onChange={(e) => set({ ...cfg, followShirt: (e.currentTarget as HTMLInputElement).checked })} />
        Seguir o tecido de referência
      </label>
      <Swatches
        legend="Tecido de referência"
        value={cfg.shirtColor}
        swatches={fabricReferences.map((f) => ({ hex: f.shirt.hex, label: f.label }))}
        onPick={(shirtColor) => set({ ...cfg, shirtColor })}
      />
      <Swatches
        legend={removing ? 'Cor a remover' : 'Cor que vira pontos'}
        value={cfg.followShirt ? null : cfg.removeColor}
        swatches={removalSwatches.map((w) => ({ hex: w.hex, label: `Remover ${w.name.toLowerCase()}` }))}
        other="Escolher outra cor a remover"
        onPick={pickRemoval}
      />
      {removeColor && <p class="caption ht-info">{removalInfo(cfg.processing, removeColor, cfg.followShirt)}</p>}
    </Card>
  )
}
