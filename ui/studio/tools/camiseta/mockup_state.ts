// The mockup's workspace state (it survives tool switches): the mockup shirt colour, the placement,
// the real-size flag, the mockup type, the manifest and the garment shown; and the art drawn on the
// shirt (the current image, or the applied halftone rebuilt from its settings).
import { signal } from '@preact/signals'
import { printPng } from '../../../halftone/plan_client'
import type { Studio } from '../../document/studio'
import { specHeightCm, type ExportSpec } from '../../export/export_spec'
import { printSources } from '../../export/print_sources'
import { loadManifest, type Manifest, type MockupEntry } from './manifest'
import { automaticEntry, loadModel, recolor, SIMULATED_MODEL, type MockupModel } from './mockup_model'
import { DEFAULT_PLACEMENT, fromPrintMeasures, toPrintMeasures, type MockupCalib, type MockupPlacement } from './placement'

/** The mockup shirt colour; null until chosen (the halftone's fabric reference stands in). */
export const mockupShirt = signal<string | null>(null)
export const placement = signal<MockupPlacement>(DEFAULT_PLACEMENT)
export const realSize = signal(true)
/** "auto", "simulado" or the id of an entry without a shirt colour. */
export const mockupType = signal<string>('auto')
export const manifest = signal<Manifest | null>(null)

export type Shown = Readonly<{ model: MockupModel; recoloured: boolean; error: string | null; pending: boolean }>
export const shown = signal<Shown>({ model: SIMULATED_MODEL, recoloured: false, error: null, pending: true })

export const shirtOf = (s: Studio) => (mockupShirt.value ?? s.cfg.shirtColor).toLowerCase()

let manifestLoading: Promise<Manifest> | null = null
export function ensureManifest(): Promise<Manifest> {
  manifestLoading ??= loadManifest().then((m) => (manifest.value = m))
  return manifestLoading
}

/** The entry a mockup type and shirt colour ask for, and whether it is recoloured; null: simulated. */
export function wantedEntry(m: Manifest, type: string, hex: string): { entry: MockupEntry; recolor: boolean } | null {
  if (type === 'simulado') return null
  if (type === 'auto') return automaticEntry(m.entries, hex)
  const e = m.entries.find((x) => x.id === type && !x.shirtColor)
  return e ? { entry: e, recolor: false } : null
}

/** The garment for `type` and `hex`: loaded (and recoloured) models; failures fall back to the simulated shirt. */
export async function resolveModel(type: string, hex: string): Promise<Shown> {
  const m = await ensureManifest()
  const want = wantedEntry(m, type, hex)
  if (!want) return { model: SIMULATED_MODEL, recoloured: false, error: null, pending: false }
  try {
    const base = await loadModel(want.entry)
    if (!want.recolor) return { model: base, recoloured: false, error: null, pending: false }
    const coloured = await recolor(base, hex)
    return coloured
      ? { model: coloured, recoloured: true, error: null, pending: false }
      : { model: SIMULATED_MODEL, recoloured: false, error: null, pending: false }
  } catch (e) {
    const message = e instanceof Error ? e.message : String(e)
    return { model: SIMULATED_MODEL, recoloured: false, error: `${message} Voltei ao mockup simulado.`, pending: false }
  }
}

let asked = ''
/** Brings `shown` to the current type and colour; the garment on screen stays until the new one is ready. */
export function refreshShown(hex: string): void {
  const key = `${mockupType.value}|${hex}`
  if (key === asked) return
  asked = key
  shown.value = { ...shown.value, pending: true }
  void resolveModel(mockupType.value, hex).then((r) => {
    if (asked !== key) return
    if (r.error && mockupType.value !== 'auto') mockupType.value = 'simulado'
    shown.value = r
  })
}

/** The placement shown: in real-size mode the width follows the halftone's print width. */
export function shownPlacement(p: MockupPlacement, c: MockupCalib, widthCm: number, aspect: number, real: boolean): MockupPlacement {
  if (!real) return p
  const m = toPrintMeasures(p, c, aspect)
  return { ...p, scale: fromPrintMeasures({ ...m, widthCm }, c).scale }
}

export type Art = Readonly<{ bitmap: ImageBitmap; width: number; height: number }>

/** The art on screen (the stage view owns it; the panel reads its aspect). */
export const shownArt = signal<Art | null>(null)

/** Pixel width the art is drawn from: enough for the detail view of a 1300 px export. */
const ART_WIDTH_PX = 1200

async function rasterBitmap(r: Readonly<{ width: number; height: number; data: ArrayBuffer | Uint8ClampedArray }>): Promise<ImageBitmap> {
  const data = r.data instanceof Uint8ClampedArray ? r.data : new Uint8ClampedArray(r.data)
  return createImageBitmap(new ImageData(new Uint8ClampedArray(data), r.width, r.height))
}

/** The art of an export: the halftone's print raster at about 1200 px wide when one is applied,
 *  else the current image of the region being exported. */
export async function artFor(s: Studio, spec: ExportSpec): Promise<Art> {
  const sources = await printSources(s, spec, ART_WIDTH_PX)
  let bitmap: ImageBitmap
  if (spec.htApplied && s.image) {
    const widthCm = spec.cfg.widthCm
    const dpi = Math.max(30, Math.min(600, Math.round((ART_WIDTH_PX * 2.54) / widthCm)))
    const input = { source: sources.source, analysis: sources.analysis, settings: JSON.stringify(spec.cfg), heightCm: specHeightCm(spec, s.image) }
    const { png } = await printPng(input, dpi)
    bitmap = await createImageBitmap(new Blob([png as Uint8Array<ArrayBuffer>], { type: 'image/png' }))
  } else {
    bitmap = await rasterBitmap(sources.source)
  }
  return { bitmap, width: bitmap.width, height: bitmap.height }
}
