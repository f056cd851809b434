// The one owner of the Vetorizar tool's live state in the page: the settings, the analysis of the
// source image (once per load), the plan of the next run, the run's phase, number and failure, and
// the client of the vectorise worker. A finished run becomes the artwork's vector (a version with the
// tool's record) and opens in the vector editor.
import { computed, signal } from '@preact/signals'
import { analyzeImage } from '../../../engine/image_client'
import { loadEngine } from '../../../engine/module'
import { WorkerCancelled } from '../../../engine/worker_client'
import { defaultVectoriseSettings, settingsJson, settingsKey, type VectoriseSettings } from '../../../vector/settings'
import { VectoriseClient } from '../../../vector/vectorise_client'
import { planIn } from '../../../vector/vectorise_engine'
import type { VectorisePhase, VectorisePlan } from '../../../workers/vectorise_protocol'
import type { ImageAnalysis } from '../../../workers/image_protocol'
import type { WorkImage } from '../../document/artwork'
import { commitVersion, type Studio } from '../../document/studio'
import { notify, state, updateStudio } from '../../store'
import { recordOf, withRecord } from '../tool_record'
import { cropRecord } from '../recorte_record'
import { vectorRecord, type VectorResult } from '../vetorizar_record'
import { openVector } from '../vetor_editor/editor_store'
import { readyStatus } from './vector_texts'

export const PHASE_TEXTS: Readonly<Record<VectorisePhase, string>> = {
  load: 'Carregando o motor de vetorização…',
  prepare: 'Preparando a imagem…',
  trace: 'Identificando regiões e gerando curvas…',
  finish: 'Finalizando o vetor…',
}

export const CANCEL_NOTICE = 'Vetorização cancelada: nada foi alterado.'

export const settings = signal<VectoriseSettings>(defaultVectoriseSettings)
export const phase = signal<VectorisePhase | null>(null)
export const failure = signal<string | null>(null)
export const analysis = signal<Readonly<{ key: number; value: ImageAnalysis }> | null>(null)
export const plan = signal<VectorisePlan | null>(null)

let client: VectoriseClient | null = null
let runNumber = 0

/** The source is the working image as loaded; the key ties a result to the image and the settings. */
export const sourceKey = (image: WorkImage) => `${image.key}|original`
export const resultKey = (image: WorkImage, s: VectoriseSettings) => `${sourceKey(image)}|${settingsKey(s)}`

export const keptResult = computed(() => recordOf(state.value.committed, vectorRecord))

/** The kept vector was made from another image or with other settings. */
export const outdated = computed(() => {
  const r = keptResult.value
  const image = state.value.image
  return !!r && !!image && r.key !== resultKey(image, settings.value)
})

/** The analysis of the image (once per load), then the plan of the next run for the settings. */
export async function refreshPlan(image: WorkImage | null, s: VectoriseSettings): Promise<void> {
  if (!image) {
    plan.value = null
    return
  }
  let a = analysis.value
  if (a?.key !== image.key) {
    failure.value = null
    const value = await analyzeImage(image.canvas.data, image.canvas.width, image.canvas.height)
    if (state.value.image?.key !== image.key) return
    a = { key: image.key, value }
    analysis.value = a
  }
  const next = planIn(await loadEngine(), JSON.stringify(a.value), settingsJson(s))
  if (state.value.image?.key === image.key && settings.value === s) plan.value = next
}

/** The artwork's width in cm, over the whole original when a crop is in force; the height follows the image. */
export function physicalCm(s: Studio): { w: number; h: number } | null {
  if (!s.image) return null
  const frame = recordOf(s.committed, cropRecord)
  const w = s.cfg.widthCm / (frame ? frame.w : 1)
  return { w, h: w * s.image.aspect }
}

const keptIds = new WeakMap<VectorResult, number>()
let nextKeptId = 1

/** The kept vector in the vector editor: the same kept result keeps its document and its edits. */
export function showInEditor(image: WorkImage, kept: VectorResult): Promise<void> {
  let id = keptIds.get(kept)
  if (id === undefined) keptIds.set(kept, (id = nextKeptId++))
  return openVector(`vetorizado:${image.key}:${id}`, kept.svg)
}

export async function runVectorise(): Promise<void> {
  const s = state.value
  const image = s.image
  const a = analysis.value
  const p = plan.value
  if (!image || !a || a.key !== image.key || !p) return
  const n = ++runNumber
  const chosen = settings.value
  failure.value = null
  phase.value = 'load'
  const cm = physicalCm(s)
  client ??= new VectoriseClient()
  try {
    const result = await client.run(
      {
        rgba: new Uint8Array(image.canvas.data.buffer, image.canvas.data.byteOffset, image.canvas.data.byteLength),
        width: image.canvas.width,
        height: image.canvas.height,
        analysisJson: JSON.stringify(a.value),
        planJson: JSON.stringify(p),
        physical: cm ? { widthMm: cm.w * 10, heightMm: cm.h * 10 } : null,
      },
      (ph) => {
        if (n === runNumber) phase.value = ph
      },
    )
    if (n !== runNumber || state.value.image?.key !== image.key) return
    const kept = { ...result, physicalCm: cm, key: resultKey(image, chosen) }
    updateStudio((x) => commitVersion(x, withRecord(x.committed, vectorRecord, kept)))
    await showInEditor(image, kept)
    notify(readyStatus(result.stats))
  } catch (e) {
    if (n === runNumber && !(e instanceof WorkerCancelled)) failure.value = e instanceof Error ? e.message : String(e)
  } finally {
    if (n === runNumber) phase.value = null
  }
}

export function cancelVectorise(): void {
  runNumber++
  client?.cancel()
  phase.value = null
  notify(CANCEL_NOTICE)
}
