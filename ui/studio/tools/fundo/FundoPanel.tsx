// The "Remover fundo" panel: the status box with the use choice, the tool's notice, the automatic and
// colour methods, the "Corrigir" tools with the brush size, "Melhorar imagem" and the advanced
// settings. It reads the tool's state (cut_tool.ts) and calls its actions; nothing is kept here.
import { useEffect } from 'preact/hooks'
import { TEXTS, unavailableReason } from '../../../cutout/ai/auto_run'
import { CUT_MODES, type CutMode } from '../../../cutout/engine_choice'
import { configured, MODELS } from '../../../cutout/model_registry'
import { cutsAnything, DEFAULT_ENHANCE, isEmptyRecipe } from '../../../cutout/recipe'
import { state, toolPending } from '../../store'
import { recordOf } from '../tool_record'
import { cutRecord } from '../fundo_record'
import { TRUNCATED_TEXT } from './cut_history'
import {
  AFTER_ANALYSIS_HINT,
  diagnosticsLine,
  draftTitle,
  ENHANCING_TEXT,
  licenceLine,
  PRIVATE_NOTE,
  progressOf,
  statusLines,
  TOOL_TEXTS,
  toolLine,
  type CutTool,
} from './cut_texts'
import { setCutView } from './cut_view'
import {
  adjustedHex,
  applyDrafts,
  automatic,
  automaticBusy,
  cancelAutomatic,
  cancelEnhancement,
  clearDrafts,
  currentCutTool,
  cutPreview,
  cutShare,
  cutEnhancing,
  cutState,
  cutWaiting,
  detectBackground,
  enableEnhancement,
  hasOwnTransparency,
  removeDraft,
  resetRefine,
  runAutomatic,
  selectTool,
  setBrush,
  setColourSettings,
  setCpuOnly,
  setEnhancement,
  setMethod,
  setMode,
  setRefineValues,
  shownMethod,
  syncWithStudio,
  useOriginal,
  useRemoval,
} from './cut_tool'
import './fundo.css'
import { Slider } from '../../components/Slider'

/** Keeps the tool's state on the studio's picture and committed cut while a component is mounted,
 *  and takes up the work handed back with a reopened tab. */
export function useCutSync(): void {
  const s = state.value
  const committed = recordOf(s.committed, cutRecord)
  const waiting = cutWaiting.value
  useEffect(() => syncWithStudio(s.image, committed), [s.image, committed, waiting])
}

export function FundoPanel() {
  useCutSync()
  const s = state.value
  const t = cutState.value
  const disabled = !s.image
  const recipe = t.recipe
  const hasCut = !isEmptyRecipe(recipe)
  const canStep = t.history.index > 0 || t.history.index < t.history.entries.length - 1
  const status = statusLines({
    cuts: cutsAnything(recipe),
    enhanced: !!recipe.enhance,
    share: cutShare.value,
    hasCut,
    inUse: t.inUse,
    declined: t.declined,
    pending: toolPending.value,
  })
  const transparent = !!s.image && !hasCut && hasOwnTransparency(s.image.canvas)
  return (
    <fieldset class="fundo-panel" disabled={disabled}>
      {(hasCut || canStep) && (
        <div class="fundo-status" role="status">
          <p>{status.summary}</p>
          {t.history.truncated && <p class="fundo-warning">{TRUNCATED_TEXT}</p>}
          {status.use && <p>{status.use}</p>}
          {status.button && <button onClick={t.inUse ? useOriginal : useRemoval}>{status.button}</button>}
        </div>
      )}
      {t.notice && (
        <p class="fundo-notice" role="status">
          {t.notice}
        </p>
      )}
      <div class="fundo-methods" role="group" aria-label="Método">
        <button
          aria-pressed={shownMethod.value === 'ai'}
          title="Um clique: serve para fotos, pessoas, produtos e também para fundos lisos"
          onClick={() => setMethod('ai')}
        >
          Automático
        </button>
        <button aria-pressed={shownMethod.value === 'color'} title="Você escolhe a cor a tirar: para logos, textos e fundos lisos" onClick={() => setMethod('color')}>
          Por cor
        </button>
      </div>
      {shownMethod.value === 'color' ? <ColourMethod /> : <AutomaticMethod />}
      {transparent && <p class="fundo-note">Esta imagem já tem áreas transparentes: elas são mantidas.</p>}
      <Fix />
      <Enhance />
      <Advanced />
    </fieldset>
  )
}

function ColourMethod() {
  const t = cutState.value
  const preview = cutPreview.value
  const picking = t.tool === 'pick'
  const hex = adjustedHex.value
  const share = preview && t.drafts.length ? preview.share : null
  return (
    <div class="fundo-colour">
      <div class="fundo-row">
        <button
          aria-pressed={picking}
          title="Conta-gotas: clique no fundo da imagem. Só escolhe a cor — nada é apagado."
          onClick={() => selectTool('pick')}
        >
          {picking ? 'Clique no fundo da imagem' : 'Selecionar cor'}
        </button>
        <button
          title="Detectar automaticamente: analisa a borda da imagem e propõe a cor do fundo (nada é removido até você clicar em Remover fundo)."
          onClick={() => void detectBackground()}
        >
          Detectar
        </button>
      </div>
      {t.drafts.length > 0 && (
        <ul class="fundo-swatches">
          {t.drafts.map((d, i) => (
            <li key={`${d.hex}|${d.source}`} title={draftTitle(d, i === t.activeDraft)} class={i === t.activeDraft ? 'active' : ''}>
              <span class="fundo-swatch" style={{ background: d.hex }} />
              <span>{d.hex}</span>
              <button class="fundo-swatch-remove" title="Tirar da seleção" aria-label="Tirar da seleção" onClick={() => removeDraft(i)}>
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      {!t.drafts.length && !hex && (
        <p class="fundo-hint">Primeiro escolha a cor do fundo (Selecionar cor e clique na imagem, ou Detectar). Depois o botão Remover fundo é liberado.</p>
      )}
      {hex && <p class="fundo-hint">A tolerância e a região ajustam a última remoção ({hex}).</p>}
      <Slider class="fundo-slider" label="Tolerância" min={0} max={100} step={1} value={t.colour.tolerance} shown={`${t.colour.tolerance}%`} onSet={(v) => setColourSettings({ tolerance: v })} />
      <fieldset class="fundo-choice">
        <legend>Região</legend>
        <label title="Só o que está ligado ao ponto clicado: detalhes internos da mesma cor ficam.">
          <input type="radio" name="fundo-region" checked={t.colour.mode === 'connected'} onChange={() => setColourSettings({ mode: 'connected' })} /> Conectada
        </label>
        <label title="A cor em qualquer lugar da imagem, inclusive dentro da arte.">
          <input type="radio" name="fundo-region" checked={t.colour.mode === 'global'} onChange={() => setColourSettings({ mode: 'global' })} /> Todas as áreas
        </label>
      </fieldset>
      {share !== null && (
        <p class="fundo-preview-share">
          {share}% da imagem sairia (em destaque)
        </p>
      )}
      {t.drafts.length > 0 && (
        <div class="fundo-row">
          <button onClick={clearDrafts}>Limpar seleção</button>
          {share !== null && <span>{share}% sairia</span>}
        </div>
      )}
      <div class="fundo-row">
        <button
          class="primary"
          disabled={!t.drafts.length}
          title={t.drafts.length ? 'Remove as cores escolhidas e aplica ao trabalho' : 'Escolha primeiro a cor do fundo'}
          onClick={() => void applyDrafts()}
        >
          Remover fundo
        </button>
        {share !== null && <span>{share}% sairia</span>}
      </div>
    </div>
  )
}

function AutomaticMethod() {
  const t = cutState.value
  const run = automatic.state.value
  const busy = automaticBusy.value
  const mode = CUT_MODES.find((m) => m.id === t.mode) ?? CUT_MODES[0]
  const analysed = t.recipe.ops.some((o) => o.kind === 'ai')
  const missing = unavailableReason()
  const progress = progressOf(run, false)
  const diagnostics = automatic.diagnostics.value
  return (
    <div class="fundo-auto">
      {busy ? (
        <button onClick={cancelAutomatic}>Cancelar</button>
      ) : (
        <button class="primary" disabled={!!missing} onClick={runAutomatic}>
          {analysed ? 'Analisar de novo' : 'Remover fundo'}
        </button>
      )}
      <label class="fundo-field" title={mode.hint}>
        Tipo de imagem
        <select value={t.mode} title={mode.hint} onChange={(e) => setMode((e.target as HTMLSelectElement).value as CutMode)}>
          {CUT_MODES.map((m) => (
            <option key={m.id} value={m.id} title={m.hint}>
              {m.label}
            </option>
          ))}
        </select>
      </label>
      {progress ? (
        <div class="fundo-progress" role="status">
          <span>{progress.text}</span>
          {progress.value === null ? <progress /> : <progress max={100} value={progress.value} />}
        </div>
      ) : (
        <p class="fundo-hint">{missing ? missing + TEXTS.otherMethods : analysed ? AFTER_ANALYSIS_HINT : mode.hint + PRIVATE_NOTE}</p>
      )}
      {run.kind === 'error' && <p class="error-line">{run.message}</p>}
      {diagnostics && <p class="fundo-note">{diagnosticsLine(diagnostics)}</p>}
    </div>
  )
}

const FIX_TOOLS: readonly CutTool[] = ['move', 'pick', 'wand', 'erase', 'restore']

function Fix() {
  const t = cutState.value
  const current = currentCutTool.value
  const brush = t.tool === 'brush'
  return (
    <section class="fundo-fix">
      <h4>Corrigir</h4>
      <div class="fundo-row" role="group" aria-label="Ferramentas">
        {FIX_TOOLS.map((id) => (
          <button key={id} aria-pressed={current === id} onClick={() => selectTool(id)}>
            {TOOL_TEXTS[id].label}
          </button>
        ))}
      </div>
      <p class="fundo-hint">{toolLine(current)}</p>
      {brush && (
        <Slider class="fundo-slider"
          label="Tamanho do pincel"
          min={1}
          max={30}
          step={1}
          value={Math.round(t.brush.size * 100)}
          shown={`${Math.round(t.brush.size * 100)}%`}
          help="Diâmetro do pincel, como porcentagem do maior lado da imagem. Restaurar devolve os pixels da imagem de origem (nada é inventado)."
          onSet={(v) => setBrush({ size: v / 100 })}
        />
      )}
    </section>
  )
}

function Enhance() {
  const t = cutState.value
  const settings = t.enhanceQueued ?? t.recipe.enhance ?? null
  const on = settings !== null
  const computing = cutEnhancing.value !== null
  return (
    <details class="fundo-section">
      <summary>
        Melhorar imagem <small>{t.recipe.enhance ? 'em uso' : 'opcional'}</small>
      </summary>
      <p class="fundo-hint">Reduz o ruído e os blocos de JPEG sem borrar as bordas. Cria uma versão derivada: o original não muda.</p>
      <label>
        <input type="checkbox" checked={on} onChange={(e) => ((e.target as HTMLInputElement).checked ? enableEnhancement() : setEnhancement(null))} /> Usar a imagem
        melhorada
      </label>
      {computing && (
        <div class="fundo-progress" role="status">
          <span>{ENHANCING_TEXT}</span>
          <progress />
          <button onClick={cancelEnhancement}>Cancelar</button>
        </div>
      )}
      {on && (
        <>
          <Slider class="fundo-slider"
            label="Redução de ruído e de artefatos"
            min={0}
            max={100}
            step={5}
            value={settings.denoise}
            shown={`${settings.denoise}%`}
            onSet={(v) => setEnhancement({ ...(settings ?? DEFAULT_ENHANCE), denoise: v })}
          />
          <label>
            <input type="checkbox" checked={settings.contrast} onChange={(e) => setEnhancement({ ...settings, contrast: (e.target as HTMLInputElement).checked })} /> Melhorar
            o contraste
          </label>
          <button onClick={() => setCutView('enhanced')}>Comparar Original × Melhorada</button>
        </>
      )}
      <p class="fundo-note">Não amplia a resolução (não recupera detalhes que o arquivo não tem). Para logos simples, vetorizar costuma ser melhor.</p>
    </details>
  )
}

const LICENCE_LINE = licenceLine(Object.values(MODELS).filter(configured))

function Advanced() {
  const t = cutState.value
  const r = t.recipe.refine
  return (
    <details class="fundo-section">
      <summary>
        Ajustes avançados <small>bordas, pincel, IA</small>
      </summary>
      <h5>Remoção por cor</h5>
      <Slider class="fundo-slider" label="Suavidade da borda" min={0} max={100} step={1} value={t.colour.softness} shown={`${t.colour.softness}%`} onSet={(v) => setColourSettings({ softness: v })} />
      <Slider class="fundo-slider" label="Limpar manchas (JPEG)" min={0} max={100} step={1} value={t.colour.cleanup} shown={`${t.colour.cleanup}%`} onSet={(v) => setColourSettings({ cleanup: v })} />
      <h5>Pincel</h5>
      <Slider class="fundo-slider" label="Dureza" min={0} max={100} step={5} value={Math.round(t.brush.hardness * 100)} shown={`${Math.round(t.brush.hardness * 100)}%`} onSet={(v) => setBrush({ hardness: v / 100 })} />
      <Slider class="fundo-slider" label="Opacidade" min={5} max={100} step={5} value={Math.round(t.brush.opacity * 100)} shown={`${Math.round(t.brush.opacity * 100)}%`} onSet={(v) => setBrush({ opacity: v / 100 })} />
      <h5>Refinar bordas</h5>
      <Slider class="fundo-slider" label="Suavidade" min={0} max={100} step={1} value={r.smooth} shown={String(r.smooth)} onSet={(v) => setRefineValues({ smooth: v })} />
      <Slider class="fundo-slider" label="Contração" min={0} max={30} step={1} value={r.contract} shown={String(r.contract)} onSet={(v) => setRefineValues({ contract: v })} />
      <Slider class="fundo-slider" label="Expansão" min={0} max={30} step={1} value={r.expand} shown={String(r.expand)} onSet={(v) => setRefineValues({ expand: v })} />
      <Slider class="fundo-slider" label="Remoção de halos" min={0} max={100} step={1} value={r.defringe} shown={`${r.defringe}%`} onSet={(v) => setRefineValues({ defringe: v })} />
      <Slider class="fundo-slider" label="Intensidade da remoção" min={0} max={100} step={1} value={r.strength} shown={String(r.strength)} onSet={(v) => setRefineValues({ strength: v })} />
      <button onClick={resetRefine}>Valores padrão</button>
      <h5>Sobre a IA</h5>
      <label>
        <input type="checkbox" checked={t.cpuOnly} onChange={(e) => setCpuOnly((e.target as HTMLInputElement).checked)} /> Usar só o processador
      </label>
      <p class="fundo-note">{LICENCE_LINE}</p>
    </details>
  )
}
