// "Ajustes avançados": separation (method, protections, mask levels, transition and clean-up),
// tones, print (angle, minimum and largest dot, dot gain), the image background with the outcome of
// its removal, and "Restaurar
// ajustes padrão".
import { restoreHalftoneDefaults, setLevelBlack, setLevelWhite, type HalftoneSettings } from '../../../halftone/settings'
import { restoreLiveDefaults } from '../../store'
import { Card, Choice, Slider } from './controls'
import { LevelsWidget } from './LevelsWidget'
import { bigDotsCaption, minDotWarning, valueText } from './panel_texts'
import { panelShows } from './panel_rules'

type Props = Readonly<{
  cfg: HalftoneSettings
  set: (cfg: HalftoneSettings) => void
  bigDots: 'dark' | 'light' | null
  histogram: readonly number[] | null
  backgroundLine: string | null
}>

const QUICK_ANGLES = [15, 22.5, 30, 45]
const OFF_NORMAL_STRONG = [
  { id: 'off', label: 'Desligada' },
  { id: 'normal', label: 'Normal' },
  { id: 'strong', label: 'Forte' },
] as const

const METHOD_CAPTION = {
  chroma: 'Cromática: compara cor e claridade com a cor do tecido (espaço OKLab). Um azul-marinho não é tratado como preto.',
  luma: 'Só luminância: remoção tonal agressiva — tudo que é escuro some, mesmo colorido. Bom para efeitos e trabalhos monocromáticos.',
}

/** Restore is offered only when it would change something. */
const atDefaults = (cfg: HalftoneSettings) => {
  const d = restoreHalftoneDefaults(cfg)
  return (Object.keys(d) as (keyof HalftoneSettings)[]).every((k) => d[k] === cfg[k])
}

export function AdvancedGroup({ cfg, set, bigDots, histogram, backgroundLine }: Props) {
  const shows = panelShows(cfg)
  const minDot = minDotWarning(cfg)
  return (
    <details class="ht-advanced">
      <summary>
        Ajustes avançados <small>separação, tons, impressão, fundo</small>
      </summary>
      {shows.separation && (
        <Card title={cfg.processing === 'remove' ? 'Remoção da cor do tecido' : 'Separação seletiva'}>
          <Choice
            legend="Como separar"
            value={cfg.method}
            options={[
              { id: 'chroma', label: 'Cromática' },
              { id: 'luma', label: 'Só luminância' },
            ]}
            onPick={(method) => set({ ...cfg, method })}
          />
          <p class="caption">{METHOD_CAPTION[cfg.method]}</p>
          {shows.colourProtection && (
            <Choice
              legend="Proteção de cores"
              value={cfg.protection}
              options={[
                { id: 'auto', label: 'Automática' },
                { id: 'soft', label: 'Suave' },
                { id: 'normal', label: 'Normal' },
                { id: 'strong', label: 'Forte' },
              ]}
              onPick={(protection) => set({ ...cfg, protection })}
            />
          )}
          <Choice legend="Proteção de detalhes" value={cfg.edgeProtection} options={OFF_NORMAL_STRONG} onPick={(edgeProtection) => set({ ...cfg, edgeProtection })} />
          <p class="caption">Contornos, linhas finas e letras pequenas ficam nítidos (cortados em tinta ou transparência) em vez de virarem uma fileira de pontos.</p>
          <h5>Níveis da máscara</h5>
          <LevelsWidget cfg={cfg} histogram={histogram} set={set} />
          <Slider label="Ponto de preto" value={cfg.levelBlack} min={0} max={254} step={1} text={String(cfg.levelBlack)} onChange={(v) => set(setLevelBlack(cfg, v))} />
          <Slider label="Gama" value={cfg.levelGamma} min={0.3} max={3} step={0.01} text={valueText.plain(cfg.levelGamma)} onChange={(levelGamma) => set({ ...cfg, levelGamma })} />
          <Slider label="Ponto de branco" value={cfg.levelWhite} min={1} max={255} step={1} text={String(cfg.levelWhite)} onChange={(v) => set(setLevelWhite(cfg, v))} />
          {shows.selectiveOnly && (
            <>
              <label class="ht-check">
                <input type="checkbox" checked={cfg.transitionOnly} onChange={(e) => set({ ...cfg, transitionOnly: (e.currentTarget as HTMLInputElement).checked })} />
                Reticular somente as áreas de transição
              </label>
              <Slider
                label="Cor dos pontos nas transições"
                value={cfg.inkLift}
                min={0}
                max={1}
                step={0.05}
                text={valueText.inkLift(cfg.inkLift)}
                ends={['cor da arte', 'tinta mais clara']}
                onChange={(inkLift) => set({ ...cfg, inkLift })}
              />
              <Choice legend="Limpeza de pontos isolados" value={cfg.cleanup} options={OFF_NORMAL_STRONG} onPick={(cleanup) => set({ ...cfg, cleanup })} />
              <p class="caption">Remove ilhas de ruído e pontos sem vizinhos. Detalhes pequenos que encostam em tinta sólida nunca são apagados.</p>
            </>
          )}
        </Card>
      )}
      {shows.tones && (
        <Card title="Tons">
          <Choice
            legend="Pontos maiores nas áreas"
            value={cfg.bigDotsMode}
            options={[
              { id: 'auto', label: 'Automático' },
              { id: 'dark', label: 'Escuras' },
              { id: 'light', label: 'Claras' },
            ]}
            onPick={(bigDotsMode) => set({ ...cfg, bigDotsMode })}
          />
          {(cfg.bigDotsMode !== 'auto' || bigDots) && <p class="caption">{bigDotsCaption(cfg.bigDotsMode, bigDots ?? 'dark')}</p>}
          {shows.sharpness && <Slider label="Nitidez" value={cfg.detail} min={0} max={1} step={0.05} text={valueText.percentOf1(cfg.detail)} onChange={(detail) => set({ ...cfg, detail })} />}
          <Slider label="Contraste" value={cfg.contrast} min={-1} max={1} step={0.05} text={valueText.times100(cfg.contrast)} onChange={(contrast) => set({ ...cfg, contrast })} />
          <Slider label="Brilho" value={cfg.brightness} min={-1} max={1} step={0.05} text={valueText.times100(cfg.brightness)} onChange={(brightness) => set({ ...cfg, brightness })} />
          <Slider label="Gama" value={cfg.gamma} min={0.4} max={2.5} step={0.05} text={valueText.plain(cfg.gamma)} onChange={(gamma) => set({ ...cfg, gamma })} />
          {shows.saturation && (
            <Slider label="Saturação das cores" value={cfg.saturation} min={0.5} max={2} step={0.05} text={valueText.percentOf1(cfg.saturation)} onChange={(saturation) => set({ ...cfg, saturation })} />
          )}
        </Card>
      )}
      {shows.printCard && (
        <Card title="Impressão">
          <Slider label="Ângulo da grade" value={cfg.angleDeg} min={0} max={90} step={0.5} text={valueText.degrees(cfg.angleDeg)} onChange={(angleDeg) => set({ ...cfg, angleDeg })} />
          <div class="ht-quick" role="group" aria-label="Ângulos rápidos">
            {QUICK_ANGLES.map((v) => (
              <button key={v} type="button" aria-pressed={cfg.angleDeg === v} onClick={() => set({ ...cfg, angleDeg: v })}>
                {valueText.degrees(v)}
              </button>
            ))}
          </div>
          <Slider label="Ponto mínimo" value={cfg.minDotMm} min={0} max={0.5} step={0.01} text={valueText.mm(cfg.minDotMm)} onChange={(minDotMm) => set({ ...cfg, minDotMm })} />
          {minDot && <p class="ht-warning">{minDot}</p>}
          <Slider label="Tamanho máximo do ponto" value={cfg.maxCoverage} min={30} max={100} step={1} text={valueText.percent(cfg.maxCoverage)} onChange={(maxCoverage) => set({ ...cfg, maxCoverage })} />
          <Slider label="Ganho de ponto" value={cfg.dotGain} min={0} max={40} step={1} text={valueText.percent(cfg.dotGain)} onChange={(dotGain) => set({ ...cfg, dotGain })} />
        </Card>
      )}
      <Card title="Fundo da imagem">
        <label class="ht-check">
          <input type="checkbox" checked={cfg.removeBg} onChange={(e) => set({ ...cfg, removeBg: (e.currentTarget as HTMLInputElement).checked })} />
          Remover o fundo da imagem
        </label>
        {cfg.removeBg && (
          <Slider label="Tolerância do fundo" value={cfg.tolerance} min={2} max={60} step={1} text={valueText.percent(cfg.tolerance)} onChange={(tolerance) => set({ ...cfg, tolerance })} />
        )}
        {backgroundLine && <p class="caption ht-background-line" role="status">{backgroundLine}</p>}
      </Card>
      <button type="button" disabled={atDefaults(cfg)} onClick={() => restoreLiveDefaults(restoreHalftoneDefaults(cfg))}>
        Restaurar ajustes padrão
      </button>
    </details>
  )
}
