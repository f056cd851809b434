// The separation's records on the interface side: the separation document, the film settings and
// the engine's replies (palette, separation summary, inspection). Plain frozen data; each record
// read from outside (storage, a worker, the engine) goes through its validator here once, which
// returns null for anything that is not one. The engine repairs damaged fields itself
// (separation_json.h): these validators only decide what the interface may hold.
export type SeparationMode = 'spot' | 'cmyk' | 'simulated'
export type DotShape = 'circle' | 'square' | 'diamond' | 'line'
export type InkRole = 'c' | 'm' | 'y' | 'k'

export type ChannelScreen = Readonly<{ enabled: boolean; lpi: number; angleDeg: number; shape: DotShape }>

export type SeparationChannel = Readonly<{
  id: string // "c" + number, unique in the document
  name: string
  color: string // "#rrggbb", lower case
  visible: boolean
  sources: readonly number[] // palette indices ("spot")
  halftone: ChannelScreen
  trapMm: number
  density: number
  gamma: number
  locked?: boolean
  role?: InkRole
}>

export type RegionEdit = Readonly<{ x: number; y: number; mode: 'move' | 'add' | 'remove'; to: string | null }>

export type WhiteBase = Readonly<{
  enabled: boolean
  chokeMm: number
  coverage: number
  exclude: readonly string[]
  removed: readonly Readonly<{ x: number; y: number }>[]
  halftone: ChannelScreen
}>

export type SeparationDoc = Readonly<{
  mode: SeparationMode
  palette: readonly string[]
  channels: readonly SeparationChannel[]
  edits: readonly RegionEdit[]
  white: WhiteBase
  cmyk: Readonly<{ gcr: number; inkLimit: number }>
  softness: number
}>

export type FilmSettings = Readonly<{
  artWidthMm: number
  artHeightMm: number
  marginMm: number
  dpi: 300 | 360 | 600 | 720 | 1200
  polarity: 'positive' | 'negative'
  marks: boolean
  labels: boolean
}>

export type FileColor = 'gray' | 'bilevel'

export type PaletteCluster = Readonly<{ hex: string; lab: readonly [number, number, number]; share: number }>
export type PaletteAnalysis = Readonly<{
  clusters: readonly PaletteCluster[]
  suggested: number
  edgePercent: number
  smallPercent: number
  gradient: boolean
  explanation: string
}>
export type PaletteResult = Readonly<{
  auto: PaletteAnalysis
  want: number
  clusters: readonly PaletteCluster[]
  warning: string | null
}>

export type SeparationSummary = Readonly<{
  w: number
  h: number
  channels: number
  base: boolean
  baseRaw: boolean
  baseVanished: number
  baseEmpty: boolean
  coverage: readonly number[]
  editLabels: readonly number[]
}>

/** Masks of one separation, w × h bytes each (0 no ink, 255 full ink), in print order. */
export type SeparationResult = Readonly<{
  summary: SeparationSummary
  masks: readonly Uint8Array[]
  base: Uint8Array | null
  baseRaw: Uint8Array | null
}>

export type FindingLevel = 'error' | 'warning' | 'info'
export type InspectionFinding = Readonly<{ level: FindingLevel; code: string; message: string }>

export type FilmGeometry = Readonly<{
  pxPerMm: number
  margin: number
  artW: number
  artH: number
  filmW: number
  filmH: number
}>

export const DEFAULT_FILM_SETTINGS: FilmSettings = Object.freeze({
  artWidthMm: 300,
  artHeightMm: 0,
  marginMm: 15,
  dpi: 600,
  polarity: 'positive',
  marks: true,
  labels: true,
})

const FILM_DPIS: readonly number[] = [300, 360, 600, 720, 1200]
const HEX = /^#[0-9a-f]{6}$/

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)
const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)
const isHex = (v: unknown): v is string => typeof v === 'string' && HEX.test(v)

function isScreen(v: unknown): v is ChannelScreen {
  return (
    isObject(v) &&
    typeof v.enabled === 'boolean' &&
    isNumber(v.lpi) &&
    isNumber(v.angleDeg) &&
    (v.shape === 'circle' || v.shape === 'square' || v.shape === 'diamond' || v.shape === 'line')
  )
}

function isChannel(v: unknown): v is SeparationChannel {
  return (
    isObject(v) &&
    typeof v.id === 'string' &&
    v.id.length > 0 &&
    v.id.length <= 60 &&
    typeof v.name === 'string' &&
    v.name.length <= 120 &&
    isHex(v.color) &&
    typeof v.visible === 'boolean' &&
    Array.isArray(v.sources) &&
    v.sources.length <= 64 &&
    v.sources.every((s) => Number.isInteger(s) && s >= 0 && s < 64) &&
    isScreen(v.halftone) &&
    isNumber(v.trapMm) &&
    isNumber(v.density) &&
    isNumber(v.gamma) &&
    (v.locked === undefined || typeof v.locked === 'boolean') &&
    (v.role === undefined || v.role === 'c' || v.role === 'm' || v.role === 'y' || v.role === 'k')
  )
}

function isEdit(v: unknown): v is RegionEdit {
  return (
    isObject(v) &&
    isNumber(v.x) &&
    isNumber(v.y) &&
    (v.mode === 'move' || v.mode === 'add' || v.mode === 'remove') &&
    (v.to === null || typeof v.to === 'string')
  )
}

function isWhite(v: unknown): v is WhiteBase {
  return (
    isObject(v) &&
    typeof v.enabled === 'boolean' &&
    isNumber(v.chokeMm) &&
    isNumber(v.coverage) &&
    Array.isArray(v.exclude) &&
    v.exclude.every((id) => typeof id === 'string') &&
    Array.isArray(v.removed) &&
    v.removed.every((p) => isObject(p) && isNumber(p.x) && isNumber(p.y)) &&
    isScreen(v.halftone)
  )
}

function deepFreeze<T>(v: T): T {
  if (typeof v === 'object' && v !== null && !Object.isFrozen(v)) {
    for (const child of Object.values(v)) deepFreeze(child)
    Object.freeze(v)
  }
  return v
}

/** A separation document (as the engine writes it), or null. Channel ids must be unique. */
export function readSeparationDoc(v: unknown): SeparationDoc | null {
  if (
    !isObject(v) ||
    (v.mode !== 'spot' && v.mode !== 'cmyk' && v.mode !== 'simulated') ||
    !Array.isArray(v.palette) ||
    v.palette.length > 64 ||
    !v.palette.every(isHex) ||
    !Array.isArray(v.channels) ||
    v.channels.length > 32 ||
    !v.channels.every(isChannel) ||
    !Array.isArray(v.edits) ||
    v.edits.length > 2000 ||
    !v.edits.every(isEdit) ||
    !isWhite(v.white) ||
    !isObject(v.cmyk) ||
    !isNumber(v.cmyk.gcr) ||
    !isNumber(v.cmyk.inkLimit) ||
    !isNumber(v.softness)
  )
    return null
  const ids = new Set(v.channels.map((c) => c.id))
  if (ids.size !== v.channels.length) return null
  return deepFreeze(v as SeparationDoc)
}

/** Film settings, or null. The DPI is one of the film printer's: 300, 360, 600, 720, 1200. */
export function readFilmSettings(v: unknown): FilmSettings | null {
  if (
    !isObject(v) ||
    !isNumber(v.artWidthMm) ||
    v.artWidthMm < 10 ||
    !isNumber(v.artHeightMm) ||
    v.artHeightMm < 0 ||
    !isNumber(v.marginMm) ||
    v.marginMm < 0 ||
    !FILM_DPIS.includes(v.dpi as number) ||
    (v.polarity !== 'positive' && v.polarity !== 'negative') ||
    typeof v.marks !== 'boolean' ||
    typeof v.labels !== 'boolean'
  )
    return null
  return deepFreeze(v as FilmSettings)
}

function isCluster(v: unknown): v is PaletteCluster {
  return isObject(v) && isHex(v.hex) && Array.isArray(v.lab) && v.lab.length === 3 && v.lab.every(isNumber) && isNumber(v.share)
}

/** The engine's palette reply, or null (also for the engine's "null": no visible pixel). */
export function readPaletteResult(v: unknown): PaletteResult | null {
  if (!isObject(v) || !isObject(v.auto) || !isNumber(v.want) || !Array.isArray(v.clusters) || !v.clusters.every(isCluster))
    return null
  const a = v.auto
  if (
    !Array.isArray(a.clusters) ||
    !a.clusters.every(isCluster) ||
    !isNumber(a.suggested) ||
    !isNumber(a.edgePercent) ||
    !isNumber(a.smallPercent) ||
    typeof a.gradient !== 'boolean' ||
    typeof a.explanation !== 'string' ||
    (v.warning !== null && typeof v.warning !== 'string')
  )
    return null
  return deepFreeze(v as PaletteResult)
}

export function readSeparationSummary(v: unknown): SeparationSummary | null {
  if (
    !isObject(v) ||
    !isNumber(v.w) ||
    !isNumber(v.h) ||
    !isNumber(v.channels) ||
    typeof v.base !== 'boolean' ||
    typeof v.baseRaw !== 'boolean' ||
    !isNumber(v.baseVanished) ||
    typeof v.baseEmpty !== 'boolean' ||
    !Array.isArray(v.coverage) ||
    !v.coverage.every(isNumber) ||
    !Array.isArray(v.editLabels) ||
    !v.editLabels.every(isNumber)
  )
    return null
  return deepFreeze(v as SeparationSummary)
}

export function readFindings(v: unknown): readonly InspectionFinding[] | null {
  if (
    !Array.isArray(v) ||
    !v.every(
      (f) =>
        isObject(f) &&
        (f.level === 'error' || f.level === 'warning' || f.level === 'info') &&
        typeof f.code === 'string' &&
        typeof f.message === 'string',
    )
  )
    return null
  return deepFreeze(v as InspectionFinding[])
}

export function readFilmGeometry(v: unknown): FilmGeometry | null {
  if (!isObject(v) || !['pxPerMm', 'margin', 'artW', 'artH', 'filmW', 'filmH'].every((k) => isNumber(v[k]))) return null
  return deepFreeze(v as FilmGeometry)
}
