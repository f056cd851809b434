// The mockup tool's panel: the mockup shirt colour, the mockup type (installed garments or the
// simulated shirt) and the print's placement in real centimetres.
import { useEffect } from 'preact/hooks'
import { shirtColors } from '../../../halftone/colors'
import { committedHalftone } from '../../document/stage_edits'
import { formatDecimal } from '../../format'
import { state } from '../../store'
import { automaticEntry, KIND_LABELS } from './mockup_model'
import { confirmedSpec } from '../../export/export_spec'
import { ensureManifest, manifest, mockupShirt, mockupType, placement, realSize, refreshShown, shirtOf, shown, shownArt, shownPlacement } from './mockup_state'
import { changePlacement, limitMessage } from './placement_actions'
import { DEFAULT_PLACEMENT, fromPrintMeasures, MAX_PRINT_CM, MIN_SCALE, toPrintMeasures } from './placement'
import './camiseta.css'

const COLOUR_TIP =
  'Só a visualização muda: a arte e os arquivos não mudam. A cor do tecido usada na retícula fica no Halftone (tecido de referência).'
const PLACEMENT_TIP =
  'Dica: arraste a estampa direto na camiseta e clique nela para mudar o tamanho pelos cantos. Trocar a cor da camiseta mantém tamanho e posição e só refaz o halftone se “seguir a cor da camiseta” (ferramenta Halftone, em “Mais opções”) estiver ligado. Isto é um mockup: o arquivo para impressão é o PNG/SVG baixado.'
const MAIN_SWATCHES = shirtColors.slice(0, 7)
const EXTRA_SWATCHES = shirtColors.slice(7)

const signed = (n: number) => `${n > 0 ? '+' : ''}${formatDecimal(n, 1)}`

export function CamisetaPanel() {
  const s = state.value
  const hex = shirtOf(s)
  const m = manifest.value
  const sh = shown.value
  const type = mockupType.value
  useEffect(() => void ensureManifest(), [])
  useEffect(() => refreshShown(hex), [hex, type])

  const ht = committedHalftone(s)
  const widthCm = confirmedSpec(s).cfg.widthCm
  const art = shownArt.value
  const aspect = art ? art.height / art.width : (s.image?.aspect ?? 1)
  const calib = sh.model.calib
  const p = shownPlacement(placement.value, calib, widthCm, aspect, realSize.value)
  const measures = toPrintMeasures(p, calib, aspect)
  const minCm = Math.ceil(((MIN_SCALE * calib.maxW) / calib.unitsPerCm) * 2) / 2
  const setMeasures = (patch: Partial<typeof measures>, manualSize = false) =>
    changePlacement(fromPrintMeasures({ ...measures, ...patch }, calib), calib, aspect, { manualSize })

  const entries = m?.entries ?? []
  const auto = automaticEntry(entries, hex)
  // A computer-graphics garment is never called a photo.
  const source = sh.model.kind === 'photo' ? 'Foto real da camiseta' : 'Camiseta em computação gráfica'
  const colourNote = sh.model.simulated
    ? 'Camiseta simulada (ilustração): não há foto para esta cor.'
    : sh.recoloured
      ? `${source} branca recolorida: a luz, as dobras e a trama são as ${sh.model.kind === 'photo' ? 'da foto' : 'da imagem'}; a estampa fica em camada própria.`
      : `${source}.`
  const summary = sh.model.simulated ? 'simulado' : sh.model.kind === 'photo' ? 'foto' : 'CG'
  const others = entries.filter((e) => !e.shirtColor)

  return (
    <div class="mockup-panel">
      {!ht.applied && <p class="note">Sem halftone aplicado, a camiseta mostra a imagem como está.</p>}
      <fieldset class="mockup-colours" title={COLOUR_TIP}>
        <legend>Cor da camiseta</legend>
        <div class="mockup-swatch-row">
          {MAIN_SWATCHES.map((c) => (
            <button
              key={c.hex}
              type="button"
              class="mockup-swatch"
              title={c.name}
              aria-label={c.name}
              aria-pressed={hex === c.hex.toLowerCase()}
              style={{ background: c.hex }}
              onClick={() => (mockupShirt.value = c.hex.toLowerCase())}
            />
          ))}
          <input
            type="color"
            class="mockup-swatch-other"
            title="Outra cor"
            aria-label="Outra cor"
            list="mockup-extra-colours"
            value={hex}
            onChange={(e) => (mockupShirt.value = (e.currentTarget as HTMLInputElement).value.toLowerCase())}
          />
          <datalist id="mockup-extra-colours">
            {EXTRA_SWATCHES.map((c) => (
              <option key={c.hex} value={c.hex} label={c.name} />
            ))}
          </datalist>
        </div>
        <p class="note">{colourNote} Trocar a camiseta não muda a arte.</p>
        {sh.error && <p class="note mockup-error" role="alert">{sh.error}</p>}
      </fieldset>

      <details class="mockup-type">
        <summary>Tipo de mockup ({summary})</summary>
        {entries.length === 0 && <p class="note">Ainda não há fotografias de camiseta instaladas: o mockup é uma simulação, não uma foto.</p>}
        <label class="mockup-type-choice">
          <input type="radio" name="mockup-type" checked={type === 'auto'} onChange={() => (mockupType.value = 'auto')} />
          <span>Automático: foto da camiseta preta ou branca</span>
          <small class="note">{auto ? `${KIND_LABELS[auto.entry.kind]} · licença: ${auto.entry.license}` : 'Sem foto instalada para esta cor: usa a camiseta simulada.'}</small>
        </label>
        <label class="mockup-type-choice">
          <input type="radio" name="mockup-type" checked={type === 'simulado'} onChange={() => (mockupType.value = 'simulado')} />
          <span>Simulado (ilustração 3D)</span>
          <small class="note">{KIND_LABELS.simulated}</small>
        </label>
        {others.map((e) => (
          <label key={e.id} class="mockup-type-choice">
            <input type="radio" name="mockup-type" checked={type === e.id} onChange={() => (mockupType.value = e.id)} />
            <span>{`${e.kind === 'photo' ? 'Foto' : 'CG'}: ${e.title}`}</span>
            <small class="note">{`${KIND_LABELS[e.kind]} · licença: ${e.license}`}</small>
          </label>
        ))}
        {m?.rejected.map((r) => (
          <p key={r.index} class="note mockup-error">{`Entrada ignorada (${r.id ?? `nº ${r.index + 1}`}): ${r.reason}`}</p>
        ))}
      </details>

      <fieldset class="mockup-placement">
        <legend>Posição da estampa</legend>
        <label class="mockup-check">
          <input
            type="checkbox"
            checked={realSize.value}
            onChange={(e) => {
              realSize.value = (e.currentTarget as HTMLInputElement).checked
              if (realSize.value) placement.value = DEFAULT_PLACEMENT
            }}
          />
          Mostrar no tamanho real de impressão
        </label>
        <p class="note">
          {realSize.value
            ? `A estampa aparece com ${formatDecimal(measures.widthCm, 1)} cm de largura, como o arquivo.`
            : `Tamanho livre (só visual): o arquivo continua com ${formatDecimal(widthCm, 1)} cm de largura.`}
        </p>
        {realSize.value && Math.abs(measures.widthCm - widthCm) > 0.2 && (
          <p class="note">{`O arquivo tem ${formatDecimal(widthCm, 1)} cm de largura, mas o mockup mostra no máximo ${formatDecimal(measures.widthCm, 1)} cm.`}</p>
        )}
        <Slider label="Largura da estampa na camiseta (cm)" min={minCm} max={MAX_PRINT_CM} value={measures.widthCm} show={formatDecimal(measures.widthCm, 1)} onInput={(v) => setMeasures({ widthCm: v }, true)} />
        <Slider label="Deslocamento horizontal (cm)" min={-40} max={40} value={measures.offsetCm} show={signed(measures.offsetCm)} onInput={(v) => setMeasures({ offsetCm: v })} />
        <Slider label="Distância da gola (cm)" min={-20} max={80} value={measures.collarCm} show={formatDecimal(measures.collarCm, 1)} onInput={(v) => setMeasures({ collarCm: v })} />
        <div class="mockup-buttons">
          <button type="button" onClick={() => setMeasures({ offsetCm: 0 })}>Centralizar</button>
          <button
            type="button"
            onClick={() => {
              realSize.value = true
              placement.value = DEFAULT_PLACEMENT
            }}
          >
            Restaurar
          </button>
        </div>
        {limitMessage.value && <p class="note mockup-limit" role="status">{limitMessage.value}</p>}
        <p class="note">{PLACEMENT_TIP}</p>
      </fieldset>
    </div>
  )
}

function Slider(props: { label: string; min: number; max: number; value: number; show: string; onInput: (v: number) => void }) {
  return (
    <label class="mockup-slider">
      <span>
        {props.label} <output>{props.show}</output>
      </span>
      <input type="range" min={props.min} max={props.max} step={0.5} value={props.value} aria-label={props.label} onInput={(e) => props.onInput(Number((e.currentTarget as HTMLInputElement).value))} />
    </label>
  )
}
