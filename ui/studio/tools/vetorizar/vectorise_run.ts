// The one owner of the Vetorizar tool's live state in the page (its settings and source choice are the
// active artwork's, in the studio): the analysis of the source image (once per load), the plan of the next run, the run's phase, number and failure, and
// the client of the vectorise worker. A plan working above the source image (at most 2048 px) runs on
// the original read again at the plan's size. A finished run becomes the artwork's vector (a version
// with the tool's record) and opens in the vector editor.
import { computed, signal } from '@preact/signals'
import { analyzeImage, readRegion, svgWindow } from '../../../engine/image_client'
import { REGION_CACHE_MAX_PIXELS } from '../../../engine/image_engine'
import { loadEngine } from '../../../engine/module'
import { WorkerCancelled } from '../../../engine/worker_client'
import { settingsJson, settingsKey, type VectoriseSettings, type VectoriseSourcePick } from '../../../vector/settings'
import { VectoriseClient } from '../../../vector/vectorise_client'
import { planIn, sourceSideIn } from '../../../vector/vectorise_engine'
import type { VectorisePhase, VectorisePlan } from '../../../workers/vectorise_protocol'
import type { ImageAnalysis } from '../../../workers/image_protocol'
import type { RasterImage, WorkImage } from '../../document/artwork'
import { croppedNativeSize, frameKey, frameToPixels, type CropFrame } from '../../document/crop_frame'
import { cutRegion } from '../../crop/current_image'
import { commitVersion, type Studio } from '../../document/studio'
import { notify, state, updateStudio } from '../../store'
import { recordOf, withRecord } from '../tool_record'
import { cropRecord } from '../recorte_record'
import { isVectorArt } from '../../export/vector_print'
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

export const settings = computed(() => state.value.vectorise.settings)
export const phase = signal<VectorisePhase | null>(null)
export const failure = signal<string | null>(null)
export const analysis = signal<Readonly<{ key: string; value: ImageAnalysis }> | null>(null)
export const plan = signal<VectorisePlan | null>(null)
/** "Vetorizar": the edited art (the applied crop) or the original image; null until chosen. */
export const sourcePick = computed(() => state.value.vectorise.source)

let client: VectoriseClient | null = null
let runNumber = 0

/** The image a run reads, the region of the original it shows (null: the whole) and its print size. */
export type VectoriseSource = Readonly<{ key: string; raster: RasterImage; frame: CropFrame | null; physicalCm: Readonly<{ w: number; h: number }> }>

let region: { key: string; raster: RasterImage } | null = null // the last cropped region, cut once

/** The image the run reads: with an applied crop, its region (the default) or the whole original.
 *  The print width is the artwork's; over the whole original it grows by the crop's width fraction. */
export function sourceOf(s: Studio, pick: VectoriseSourcePick): VectoriseSource | null {
  const image = s.image
  if (!image) return null
  const frame = recordOf(s.committed, cropRecord)
  if (frame && pick !== 'original') {
    const key = `${image.key}|current|${frameKey(frame)}`
    if (region?.key !== key) region = { key, raster: cutRegion(image.canvas, frame) }
    const { raster } = region
    const w = s.cfg.widthCm
    return { key, raster, frame, physicalCm: { w, h: (w * raster.height) / raster.width } }
  }
  const w = s.cfg.widthCm / (frame ? frame.w : 1)
  return { key: `${image.key}|original`, raster: image.canvas, frame: null, physicalCm: { w, h: w * image.aspect } }
}

export const currentSource = computed(() => sourceOf(state.value, sourcePick.value))

export const resultKey = (source: VectoriseSource, s: VectoriseSettings) => `${source.key}|${settingsKey(s)}`

export const keptResult = computed(() => recordOf(state.value.committed, vectorRecord))

/** The kept vector was made from another image or source, or with other settings. */
export const outdated = computed(() => {
  const r = keptResult.value
  const source = currentSource.value
  return !!r && !!source && r.key !== resultKey(source, settings.value)
})

/** The analysis of the source (once per source), then the plan of the next run for the settings. */
export async function refreshPlan(source: VectoriseSource | null, s: VectoriseSettings): Promise<void> {
  if (!source) {
    plan.value = null
    return
  }
  let a = analysis.value
  if (a?.key !== source.key) {
    failure.value = null
    plan.value = null
    const { raster } = source
    const value = await analyzeImage(raster.data, raster.width, raster.height)
    if (currentSource.peek()?.key !== source.key) return
    a = { key: source.key, value }
    analysis.value = a
  }
  const next = planIn(await loadEngine(), JSON.stringify(a.value), settingsJson(s))
  if (currentSource.peek()?.key === source.key && settings.value === s) plan.value = next
}

const keptIds = new WeakMap<VectorResult, number>()
let nextKeptId = 1

/** The kept vector in the vector editor: the same kept result keeps its document and its edits. */
export function showInEditor(image: WorkImage, kept: VectorResult): Promise<void> {
  let id = keptIds.get(kept)
  if (id === undefined) keptIds.set(kept, (id = nextKeptId++))
  return openVector(`vetorizado:${image.key}:${id}`, kept.svg)
}

/** The pixels a run reads: the source image, or the original read again at the plan's working size
 *  when the plan works above it (the export's re-read; an opened SVG drawn by the engine). A failed
 *  re-read leaves the run on the source image. */
async function runPixels(image: WorkImage, source: VectoriseSource, analysisJson: string, planJson: string): Promise<RasterImage> {
  const { raster, frame } = source
  if (!image.file) return raster
  const vector = isVectorArt(image)
  const native = croppedNativeSize(frame, image.native)
  const side = sourceSideIn(await loadEngine(), analysisJson, planJson, vector ? Infinity : Math.max(native.w, native.h))
  if (!side) return raster
  try {
    const k = side / Math.max(raster.width, raster.height)
    const size = [Math.max(1, Math.round(raster.width * k)), Math.max(1, Math.round(raster.height * k))] as const
    const rect = frame ? frameToPixels(frame, image.native.w, image.native.h) : { left: 0, top: 0, width: image.native.w, height: image.native.h }
    const cacheKey = image.native.w * image.native.h <= REGION_CACHE_MAX_PIXELS ? String(image.key) : null
    const r = vector ? await svgWindow(image.file, frame ?? { x: 0, y: 0, w: 1, h: 1 }, ...size) : await readRegion(image.file, rect, side, cacheKey)
    return { width: r.width, height: r.height, data: new Uint8ClampedArray(r.data) }
  } catch (e) {
    console.warn('vetorização: o original não foi relido no tamanho do plano', e)
    return raster
  }
}

export async function runVectorise(): Promise<void> {
  const image = state.value.image
  const source = currentSource.value
  const a = analysis.value
  const p = plan.value
  if (!image || !source || !a || a.key !== source.key || !p) return
  const n = ++runNumber
  const chosen = settings.value
  failure.value = null
  phase.value = 'load'
  const cm = source.physicalCm
  const analysisJson = JSON.stringify(a.value)
  const planJson = JSON.stringify(p)
  client ??= new VectoriseClient()
  try {
    const raster = await runPixels(image, source, analysisJson, planJson)
    if (n !== runNumber) return // cancelled or replaced while the original was read
    const result = await client.run(
      {
        rgba: new Uint8Array(raster.data.buffer, raster.data.byteOffset, raster.data.byteLength),
        width: raster.width,
        height: raster.height,
        analysisJson,
        planJson,
        physical: { widthMm: cm.w * 10, heightMm: cm.h * 10 },
      },
      (ph) => {
        if (n === runNumber) phase.value = ph
      },
    )
    if (n !== runNumber || state.value.image?.key !== image.key) return
    const kept = { ...result, physicalCm: cm, key: resultKey(source, chosen) }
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
