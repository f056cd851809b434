// The garment a mockup is drawn on: a loaded manifest entry (its image and shading maps) or the
// simulated shirt, with the label and badge that say honestly what it is; the automatic choice of
// a garment for a shirt colour; loading (cached per id) and recolouring (cached, six at most).
import type { MockupEntry } from './manifest'
import { calibOf, SIMULATED_CALIB, type MockupCalib } from './placement'
import { RecolorCache, recolorKey } from './recolor_cache'
import { colorizeTissue, shadeGarment } from './shade_client'

export type ModelKind = 'photo' | 'render' | 'simulated'

export type MockupModel = Readonly<{
  id: string
  kind: ModelKind
  label: string
  badge: string
  credit: string | null
  outline: string // SVG path data in world units
  simulated: boolean
  calib: MockupCalib
  shirtColor: 'preta' | 'branca' | null
  base: ImageBitmap | null // the garment in its own colour (photo and render entries)
  shadow: ImageBitmap | null
  light: ImageBitmap | null
  detail: ImageBitmap | null // luminance entries
  artShade: Readonly<{ shadow: number; light: number }>
  tissueKey: string | null // recolourable garments
  title: string
  license: string
}>

export const SILHOUETTE =
  'M385 62 Q500 205 615 62 L842 142 Q915 178 985 330 L856 412 Q830 395 806 372 L816 1040 Q500 1072 184 1040 L194 372 Q170 395 144 412 L15 330 Q85 178 158 142 Z'
export const COLLAR_OPENING = 'M385 62 Q500 14 615 62 Q500 205 385 62 Z'
export const COLLAR_RIB = 'M385 62 Q500 205 615 62'

export const KIND_LABELS: Readonly<Record<ModelKind, string>> = {
  photo: 'Fotografia',
  render: 'Imagem de computação gráfica (não é fotografia)',
  simulated: 'Camiseta simulada (ilustração 3D calculada — não é fotografia)',
}

export const SIMULATED_BADGE = 'Simulado · não é foto'
export const FABRIC_REFERENCES = ['#151517', '#f3f3f1']

/** (0.2126 R + 0.7152 G + 0.0722 B) / 255 of "#rrggbb". */
export function shirtLuminance(hex: string): number {
  const n = parseInt(hex.replace('#', ''), 16)
  return (0.2126 * ((n >> 16) & 255) + 0.7152 * ((n >> 8) & 255) + 0.0722 * (n & 255)) / 255
}

export const SIMULATED_MODEL: MockupModel = Object.freeze({
  id: 'simulado',
  kind: 'simulated',
  label: KIND_LABELS.simulated,
  badge: SIMULATED_BADGE,
  credit: null,
  outline: SILHOUETTE,
  simulated: true,
  calib: SIMULATED_CALIB,
  shirtColor: null,
  base: null,
  shadow: null,
  light: null,
  detail: null,
  artShade: { shadow: 0.75, light: 0.55 },
  tissueKey: null,
  title: 'Camiseta simulada',
  license: '',
})

export const entryLabel = (e: MockupEntry) => `${KIND_LABELS[e.kind]} — ${e.title} (${e.license})${e.credit ? ` · ${e.credit}` : ''}`
export const entryBadge = (e: MockupEntry) => (e.kind === 'photo' ? `Foto · ${e.title}` : `CG · ${e.title} · não é foto`)

export const loadFailedMessage = (title: string) => `Não foi possível carregar a imagem do mockup "${title}".`

/** The entry shown automatically for shirt colour `hex`, and whether it is recoloured; null: the simulated shirt. */
export function automaticEntry(entries: readonly MockupEntry[], hex: string): { entry: MockupEntry; recolor: boolean } | null {
  const lum = shirtLuminance(hex)
  const byShirt = (c: 'preta' | 'branca') => entries.find((e) => e.shirtColor === c)
  if (FABRIC_REFERENCES.includes(hex.toLowerCase())) {
    const e = byShirt(lum > 0.5 ? 'branca' : 'preta')
    return e ? { entry: e, recolor: false } : null
  }
  const recolourable = entries.find((e) => e.recolor && e.files.photo)
  if (!recolourable) return null
  const black = byShirt('preta')
  if (black && lum < 0.09) return { entry: black, recolor: false }
  return { entry: recolourable, recolor: true }
}

/** Fetches the garment file and shades it; failures carry the user's message. */
async function fetchModel(e: MockupEntry, base: string): Promise<MockupModel> {
  const file = e.files.photo ?? e.files.luminance!
  let blob: Blob
  try {
    const res = await fetch(`${base}${file}`)
    if (!res.ok) throw new Error(String(res.status))
    blob = await res.blob()
  } catch {
    throw new Error(loadFailedMessage(e.title))
  }
  const photo = e.files.photo !== undefined
  const tissueKey = photo && e.recolor ? e.id : null
  let r
  try {
    r = await shadeGarment(blob, photo, e.levels.ref, tissueKey)
  } catch {
    throw new Error(loadFailedMessage(e.title))
  }
  return {
    id: e.id,
    kind: e.kind,
    label: entryLabel(e),
    badge: entryBadge(e),
    credit: e.credit ?? null,
    outline: e.outline,
    simulated: false,
    calib: e.calib ? calibOf(e.calib) : SIMULATED_CALIB,
    shirtColor: e.shirtColor ?? null,
    base: r.base,
    shadow: r.shadow,
    light: r.light,
    detail: r.detail,
    artShade: e.shade ?? { shadow: 0.75, light: 0.55 },
    tissueKey,
    title: e.title,
    license: e.license,
  }
}

const loaded = new Map<string, Promise<MockupModel>>()

/** The model of an entry, loaded once per id (a failed load is forgotten so it can be retried). */
export function loadModel(e: MockupEntry, base = './mockups/'): Promise<MockupModel> {
  let p = loaded.get(e.id)
  if (!p) {
    p = fetchModel(e, base)
    loaded.set(e.id, p)
    p.catch(() => loaded.delete(e.id))
  }
  return p
}

const recoloured = new RecolorCache<Promise<MockupModel | null>>()

const mix = (a: number, b: number, t: number) => a + (b - a) * t

/** The model recoloured to `hex`, or null when it has no tissue. */
export function recolor(model: MockupModel, hex: string): Promise<MockupModel | null> {
  if (!model.tissueKey) return Promise.resolve(null)
  const key = recolorKey(model.id, hex)
  const cached = recoloured.get(key)
  if (cached) return cached
  const tissueKey = model.tissueKey
  const t = shirtLuminance(hex)
  const p = colorizeTissue(tissueKey, hex).then(
    (r): MockupModel => ({
      ...model,
      id: `${model.id}@${hex.toLowerCase()}`,
      base: r.bitmap,
      shirtColor: null,
      // A recoloured render is still computer graphics: its badge says so.
      badge: model.kind === 'photo' ? `Foto recolorida · ${hex.toUpperCase()}` : `CG recolorida · ${hex.toUpperCase()} · não é foto`,
      artShade: { shadow: mix(0.7, 0.8, t), light: mix(0.5, 0.35, t) },
    }),
  )
  recoloured.set(key, p)
  p.catch(() => recoloured.delete(key)) // a failed recolouring is tried again next time
  return p
}
