// The Vetorizar panel: colours, stroke, kind and quality, the run with its phase and cancel, the
// plan's notes, the failure, the kept result's statistics and the advanced overrides.
import { useEffect } from 'preact/hooks'
import { ADVANCED_RANGES, KINDS, QUALITIES, strokeLevel, type StrokeLevel, type VectoriseAdvanced, type VectoriseSettings } from '../../../vector/settings'
import { formatDecimal } from '../../format'
import { committedFrame } from '../../document/crop_edits'
import { setVectoriseChoice, state } from '../../store'
import { analysis, cancelVectorise, failure, keptResult, outdated, phase, PHASE_TEXTS, plan, refreshPlan, runVectorise, settings, showInEditor, currentSource, sourcePick } from './vectorise_run'
import { fileSize, isHeavy, runTime, sizeCmText } from './vector_texts'
import './vectorise.css'
import { Slider } from '../../components/Slider'

const STROKES: readonly { level: StrokeLevel; label: string; hint: string }[] = [
  { level: 0, label: 'Fiel', hint: 'Segue o desenho de perto, com as quinas vivas.' },
  { level: 1, label: 'Suave', hint: 'Menos pontos e curvas mais lisas; alisa o serrilhado da imagem.' },
  { level: 2, label: 'Bem suave', hint: 'O mínimo de pontos, com quinas arredondadas. Pode fechar detalhes muito finos.' },
]

const SOURCES = [
  { id: 'current', label: 'Arte editada', hint: 'com o fundo e o recorte confirmados' },
  { id: 'original', label: 'Arte original', hint: 'a imagem enviada, sem edições' },
] as const

const PART_HINTS = {
  all: 'Tudo o que não é fundo vira uma forma só, nesta cor (miolo e contorno juntos): ideal para logo e letra em baixa qualidade.',
  fill: 'Tira o filete fino de outra cor que contorna a arte (a letra fica um pouco mais fina). Se a arte não tiver contorno, ela sai inteira.',
}

const KIND_HELP =
  'Automático escolhe pelo que a imagem TEM (medido: cores chapadas, tons, texturas) — não reconhece o que ela mostra. Logotipos e letras: poucas cores e contornos definidos. Ilustração: várias cores e tons. Fotografia: experimental, fica estilizada.'

/** The colour "Cor única" takes: the last one picked in the panel. */
let lastMonoColour = '#000000'

const set = (patch: Partial<VectoriseSettings>) => setVectoriseChoice({ settings: { ...settings.value, ...patch } })

function setAdvanced(key: keyof VectoriseAdvanced, value: VectoriseAdvanced[keyof VectoriseAdvanced] | undefined) {
  const { [key]: _, ...rest } = settings.value.advanced
  set({ advanced: value === undefined ? rest : { ...rest, [key]: value } })
}

const MONO_COLOURS = [
  ['#000000', 'Preto'],
  ['#ffffff', 'Branco'],
] as const

function pickMono(color: string) {
  lastMonoColour = color
  set({ mono: { ...settings.value.mono, color } })
}

function Choice<T extends string | number>(props: { legend: string; value: T; options: readonly { id: T; label: string; title?: string }[]; onPick: (id: T) => void }) {
  return (
    <fieldset class="vectorise-choice">
      <legend>{props.legend}</legend>
      <div class="segmented">
        {props.options.map((o) => (
          <button key={o.id} title={o.title} aria-pressed={props.value === o.id} onClick={() => props.onPick(o.id)}>
            {o.label}
          </button>
        ))}
      </div>
    </fieldset>
  )
}

export function VectorisePanel() {
  const image = state.value.image
  const s = settings.value
  const source = currentSource.value
  const sourceKey = source?.key
  useEffect(() => {
    void refreshPlan(source, s).catch((e) => (failure.value = e instanceof Error ? e.message : String(e)))
  }, [sourceKey, s])
  const kept = keptResult.value
  useEffect(() => {
    if (image && kept) void showInEditor(image, kept)
  }, [image, kept])
  const level = strokeLevel(s)
  const a = analysis.value?.value
  const running = phase.value !== null
  const ready = !!source && !!plan.value && analysis.value?.key === sourceKey
  const kindNote =
    s.kind === 'auto'
      ? a
        ? `${a.reason} Usando: ${KINDS.find((k) => k.id === a.suggested)?.label ?? a.suggested}.`
        : ''
      : (KINDS.find((k) => k.id === s.kind)?.hint ?? '')
  return (
    <div class="vectorise-panel">
      <h3>Vetorizar imagem</h3>
      <p class="vector-note">
        Transforme sua arte em curvas vetoriais editáveis (SVG): caminhos de verdade, que ampliam sem serrilhar. A imagem original não muda.
      </p>
      {committedFrame(state.value) && (
        <fieldset class="vectorise-choice">
          <legend>Vetorizar</legend>
          {SOURCES.map((o) => (
            <label key={o.id}>
              <input type="radio" name="vectorise-source" checked={(sourcePick.value ?? 'current') === o.id} onChange={() => setVectoriseChoice({ source: o.id })} />
              {o.label} <small>{o.hint}</small>
            </label>
          ))}
        </fieldset>
      )}
      <Choice
        legend="Cores do vetor"
        value={s.mono ? 'mono' : 'art'}
        options={[
          { id: 'art', label: 'Cores da arte' },
          { id: 'mono', label: 'Cor única' },
        ]}
        onPick={(id) => set({ mono: id === 'mono' ? { color: lastMonoColour } : undefined })}
      />
      {s.mono && (
        <>
          <div class="segmented vectorise-colours">
            {MONO_COLOURS.map(([color, label]) => (
              <button key={color} aria-pressed={s.mono?.color.toLowerCase() === color} onClick={() => pickMono(color)}>
                {label}
              </button>
            ))}
            <label title="Outra cor">
              Outra <input type="color" aria-label="Outra cor" value={s.mono.color} onChange={(e) => pickMono((e.target as HTMLInputElement).value)} />
            </label>
          </div>
          <Choice
            legend="O que vetorizar"
            value={s.mono.part ?? 'all'}
            options={[
              { id: 'all', label: 'Arte inteira' },
              { id: 'fill', label: 'Sem o contorno' },
            ]}
            onPick={(id) => set({ mono: id === 'fill' ? { color: s.mono!.color, part: 'fill' } : { color: s.mono!.color } })}
          />
          <p class="vector-note">{PART_HINTS[s.mono.part ?? 'all']}</p>
        </>
      )}
      <Choice legend="Traço" value={level} options={STROKES.map((x) => ({ id: x.level, label: x.label, title: x.hint }))} onPick={(smooth) => set({ smooth })} />
      <p class="vector-note">{STROKES[level].hint}</p>
      {!s.mono && (
        <>
          <label class="vectorise-field">
            Tipo de imagem
            <select value={s.kind} onChange={(e) => set({ kind: (e.target as HTMLSelectElement).value as VectoriseSettings['kind'] })}>
              {KINDS.map((k) => (
                <option key={k.id} value={k.id}>
                  {k.label}
                </option>
              ))}
            </select>
          </label>
          <p class="vector-note">{KIND_HELP}</p>
          {kindNote && <p class="vector-note vectorise-kind-note">{kindNote}</p>}
          <Choice legend="Qualidade" value={s.quality} options={QUALITIES.map((q) => ({ id: q.id, label: q.label, title: q.hint }))} onPick={(quality) => set({ quality })} />
        </>
      )}
      {running ? (
        <div class="vectorise-progress" role="status">
          <span>{PHASE_TEXTS[phase.value!]}</span>
          <button onClick={cancelVectorise}>Cancelar</button>
        </div>
      ) : (
        <button class="primary" disabled={!ready} onClick={() => void runVectorise()}>
          {kept ? 'Vetorizar de novo' : 'Vetorizar imagem'}
        </button>
      )}
      {plan.value && plan.value.notes.length > 0 && (
        <ul class="vectorise-notes">
          {plan.value.notes.map((n) => (
            <li key={n}>{n}</li>
          ))}
        </ul>
      )}
      {failure.value && <p class="error-line">Não foi possível vetorizar: {failure.value}</p>}
      {kept && (
        <div class="vectorise-result">
          <h4>Resultado pronto</h4>
          <dl>
            <dt>Caminhos</dt>
            <dd>{formatDecimal(kept.stats.paths, 0)}</dd>
            <dt>Cores</dt>
            <dd>{formatDecimal(kept.stats.colors, 0)}</dd>
            <dt>Arquivo</dt>
            <dd>{fileSize(kept.stats.bytes)}</dd>
            <dt>Tempo</dt>
            <dd>{runTime(kept.stats.totalMs)}</dd>
            {kept.physicalCm && (
              <>
                <dt>Tamanho</dt>
                <dd>{sizeCmText(kept.physicalCm.w, kept.physicalCm.h)}</dd>
              </>
            )}
          </dl>
          {outdated.value && <p class="vector-note">Os ajustes mudaram depois deste vetor: vetorize de novo para aplicá-los.</p>}
          {isHeavy(kept.stats) && (
            <p class="vector-note">SVG pesado: pode ficar lento em editores vetoriais. Experimente a qualidade Rápida ou menos cores (Ajustes avançados).</p>
          )}
        </div>
      )}
      <Advanced />
    </div>
  )
}

function Advanced() {
  const adv = settings.value.advanced
  const px = (n: number) => `${formatDecimal(n)} px`
  return (
    <details class="vectorise-advanced">
      <summary>
        Ajustes avançados <small>cores, manchas, curvas, cantos</small>
      </summary>
      <Slider class="vectorise-slider"
        label="Máximo de cores"
        min={0}
        max={ADVANCED_RANGES.maxColors[1]}
        step={1}
        value={adv.maxColors ?? 0}
        shown={adv.maxColors ? String(adv.maxColors) : 'automático'}
        help="0 = o preset decide (logotipos usam as cores principais da arte; ilustrações, até 64). Menos cores = arquivo menor, mas cores parecidas se juntam."
        onSet={(v) => setAdvanced('maxColors', v > 0 ? v : undefined)}
      />
      <Slider class="vectorise-slider"
        label="Remover manchas"
        min={0}
        max={ADVANCED_RANGES.speckle[1]}
        step={1}
        value={adv.speckle ?? 0}
        shown={adv.speckle ? px(adv.speckle) : 'do preset'}
        help="Descarta regiões menores que isto (lado, em px da imagem). Mais = menos ruído e menos caminhos; demais apaga detalhes."
        onSet={(v) => setAdvanced('speckle', v > 0 ? v : undefined)}
      />
      <Slider class="vectorise-slider"
        label="Suavização das curvas"
        min={-0.25}
        max={ADVANCED_RANGES.smoothing[1]}
        step={0.25}
        value={adv.smoothing ?? -0.25}
        shown={adv.smoothing === undefined ? 'do preset' : adv.smoothing === 0 ? 'nenhuma' : px(adv.smoothing)}
        help="Tolerância de simplificação: mais = menos nós e curvas mais lisas, mas o contorno se afasta do original."
        onSet={(v) => setAdvanced('smoothing', v >= 0 ? v : undefined)}
      />
      <Slider class="vectorise-slider"
        label="Preservação de cantos"
        min={ADVANCED_RANGES.corners[0]}
        max={ADVANCED_RANGES.corners[1]}
        step={5}
        value={adv.corners ?? 60}
        shown={`${adv.corners ?? 60}°`}
        help="Quinas mais fechadas que este ângulo viram cantos vivos; as outras viram curva. Menor = mais cantos (pode marcar a escada de pixel)."
        onSet={(v) => setAdvanced('corners', v)}
      />
      <Choice
        legend="Camadas"
        value={adv.layering ?? 'stacked'}
        options={[
          { id: 'stacked', label: 'Empilhadas' },
          { id: 'cutout', label: 'Recortadas' },
        ]}
        onPick={(layering) => setAdvanced('layering', layering)}
      />
      <p class="vector-note">Empilhadas: sem frestas entre cores (recomendado). Recortadas: formas sem sobreposição, mais caminhos.</p>
      <button onClick={() => set({ advanced: {} })}>Restaurar os valores do preset</button>
    </details>
  )
}
