// The gang sheet's records: the roll, the imported arts (what the layout needs, never the file), the
// items and the placements, with their readers. Readers follow the stored records' rules: a roll
// value outside its range takes its default; an item, art or placement that is not a plain object
// with the needed fields is skipped (null), never fatal. Lengths are millimetres.

export type RollPreset = '30' | '33' | '58' | '60' | 'custom'

export type GangRoll = Readonly<{
  preset: RollPreset
  mediaWidthMm: number
  marginLeftMm: number
  marginRightMm: number
  marginTopMm: number // "Início"
  marginBottomMm: number // "Fim"
  gapXMm: number
  gapYMm: number
  dpi: number
  maxLengthMm: number | null
  pricePerMeter: number | null // R$ per metre of film
}>

export type PixelRect = Readonly<{ x: number; y: number; w: number; h: number }>

/** Occupancy of the visible pixels, long side at most 512 cells; `cells` is hex, four cells a digit, first cell in the high bit. */
export type ArtMask = Readonly<{ width: number; height: number; cells: string }>

export type GangArt = Readonly<{
  id: string // "a1", "a2", …
  name: string
  origin: string // "arquivo" or the sending tool's label
  kind: 'raster' | 'svg'
  pxW: number
  pxH: number
  hasAlpha: boolean
  solidBg: boolean
  alphaBox: PixelRect | null
  coverage: number
  mask: ArtMask | null
  fileDpi: number | null
  svgMm?: Readonly<{ widthMm: number; heightMm: number }>
}>

export type GangItem = Readonly<{
  id: string // "g1", "g2", …
  artId: string
  name: string
  widthMm: number
  heightMm: number
  lockAspect: boolean
  qty: number
  allowRotate: boolean
  trim: boolean
  crop?: PixelRect
}>

export type Rotation = 0 | 90 | 180 | 270

export type Placement = Readonly<{
  key: string // "{itemId}#{index}"
  itemId: string
  index: number
  xMm: number
  yMm: number
  wMm: number
  hMm: number
  rotated: boolean
  rot?: Rotation
  manual?: boolean
}>

export type UnplacedCopy = Readonly<{ itemId: string; index: number; reason: string }>
export type GangLayout = Readonly<{ placements: readonly Placement[]; unplaced: readonly UnplacedCopy[]; sig: string }>

export const ROLL_PRESETS: readonly Readonly<{ id: RollPreset; label: string; widthMm: number | null }>[] = [
  { id: '30', label: '30 cm', widthMm: 300 },
  { id: '33', label: '33 cm', widthMm: 330 },
  { id: '58', label: '58 cm', widthMm: 580 },
  { id: '60', label: '60 cm', widthMm: 600 },
  { id: 'custom', label: 'Outra', widthMm: null },
]
export const OUTPUT_DPIS = [150, 200, 300, 360, 600] as const

export const DEFAULT_ROLL: GangRoll = Object.freeze({
  preset: '58',
  mediaWidthMm: 580,
  marginLeftMm: 5,
  marginRightMm: 5,
  marginTopMm: 10,
  marginBottomMm: 10,
  gapXMm: 3,
  gapYMm: 3,
  dpi: 300,
  maxLengthMm: null,
  pricePerMeter: null,
})

type Plain = Record<string, unknown>
const isPlain = (v: unknown): v is Plain => typeof v === 'object' && v !== null && !Array.isArray(v)
const num = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)
const within = (v: unknown, min: number, max: number, fallback: number): number => (num(v) && v >= min && v <= max ? v : fallback)
const nullableWithin = (v: unknown, min: number, max: number): number | null => (num(v) && v >= min && v <= max ? v : null)

export function usableWidthMm(roll: GangRoll): number {
  return Math.max(0, roll.mediaWidthMm - roll.marginLeftMm - roll.marginRightMm)
}

export function readRoll(v: unknown): GangRoll {
  if (!isPlain(v)) return DEFAULT_ROLL
  const d = DEFAULT_ROLL
  const preset = ROLL_PRESETS.some((p) => p.id === v.preset) ? (v.preset as RollPreset) : d.preset
  return {
    preset,
    mediaWidthMm: within(v.mediaWidthMm, 10, 5000, d.mediaWidthMm),
    marginLeftMm: within(v.marginLeftMm, 0, 1000, d.marginLeftMm),
    marginRightMm: within(v.marginRightMm, 0, 1000, d.marginRightMm),
    marginTopMm: within(v.marginTopMm, 0, 1000, d.marginTopMm),
    marginBottomMm: within(v.marginBottomMm, 0, 1000, d.marginBottomMm),
    gapXMm: within(v.gapXMm, 0, 1000, d.gapXMm),
    gapYMm: within(v.gapYMm, 0, 1000, d.gapYMm),
    dpi: Math.round(within(v.dpi, 72, 2400, d.dpi)),
    maxLengthMm: nullableWithin(v.maxLengthMm, 10, 1_000_000),
    pricePerMeter: nullableWithin(v.pricePerMeter, 0, 1_000_000),
  }
}

function readRect(v: unknown): PixelRect | null {
  if (!isPlain(v) || !num(v.x) || !num(v.y) || !num(v.w) || !num(v.h) || v.x < 0 || v.y < 0 || v.w < 1 || v.h < 1) return null
  return { x: Math.round(v.x), y: Math.round(v.y), w: Math.round(v.w), h: Math.round(v.h) }
}

const ID = /^[A-Za-z0-9_.-]{1,60}$/

export function readItem(v: unknown): GangItem | null {
  if (!isPlain(v) || typeof v.id !== 'string' || !ID.test(v.id) || typeof v.artId !== 'string') return null
  const crop = readRect(v.crop)
  return {
    id: v.id,
    artId: v.artId,
    name: typeof v.name === 'string' ? v.name.slice(0, 200) : '',
    widthMm: within(v.widthMm, 0.01, 100_000, 0),
    heightMm: within(v.heightMm, 0.01, 100_000, 0),
    lockAspect: typeof v.lockAspect === 'boolean' ? v.lockAspect : true,
    qty: num(v.qty) && Number.isInteger(v.qty) && v.qty >= 1 && v.qty <= 2000 ? v.qty : 1,
    allowRotate: typeof v.allowRotate === 'boolean' ? v.allowRotate : true,
    trim: v.trim === true,
    ...(crop ? { crop } : {}),
  }
}

export function readArt(v: unknown): GangArt | null {
  if (!isPlain(v) || typeof v.id !== 'string' || !ID.test(v.id) || (v.kind !== 'raster' && v.kind !== 'svg')) return null
  if (!num(v.pxW) || !num(v.pxH) || v.pxW < 1 || v.pxH < 1) return null
  const m = v.mask
  const mask =
    isPlain(m) && num(m.width) && num(m.height) && typeof m.cells === 'string' && m.cells.length === Math.ceil((m.width * m.height) / 4) && /^[0-9a-f]*$/.test(m.cells)
      ? { width: m.width, height: m.height, cells: m.cells }
      : null
  const svgMm = isPlain(v.svgMm) && num(v.svgMm.widthMm) && num(v.svgMm.heightMm) ? { widthMm: v.svgMm.widthMm, heightMm: v.svgMm.heightMm } : undefined
  return {
    id: v.id,
    name: typeof v.name === 'string' ? v.name : '',
    origin: typeof v.origin === 'string' ? v.origin : 'arquivo',
    kind: v.kind,
    pxW: Math.round(v.pxW),
    pxH: Math.round(v.pxH),
    hasAlpha: v.hasAlpha === true,
    solidBg: v.solidBg === true,
    alphaBox: readRect(v.alphaBox),
    coverage: within(v.coverage, 0, 1, 1),
    mask,
    fileDpi: nullableWithin(v.fileDpi, 1, 100_000),
    ...(svgMm ? { svgMm } : {}),
  }
}

export function readPlacement(v: unknown): Placement | null {
  if (!isPlain(v) || typeof v.itemId !== 'string' || !num(v.index) || !Number.isInteger(v.index) || v.index < 0) return null
  const { xMm, yMm, wMm, hMm } = v
  if (!num(xMm) || !num(yMm) || Math.abs(xMm) > 100_000 || Math.abs(yMm) > 100_000) return null
  if (!num(wMm) || !num(hMm) || wMm <= 0 || hMm <= 0) return null
  const key = typeof v.key === 'string' && v.key.length <= 80 ? v.key : `${v.itemId}#${v.index}`
  const rot: Rotation = v.rot === 90 || v.rot === 180 || v.rot === 270 ? v.rot : v.rotated === true ? 90 : 0
  return {
    key,
    itemId: v.itemId,
    index: v.index,
    xMm,
    yMm,
    wMm,
    hMm,
    rotated: rot === 90 || rot === 270,
    ...(rot ? { rot } : {}),
    ...(v.manual === true ? { manual: true } : {}),
  }
}

/** The records of a list that read; the others are skipped. */
export function readList<T>(v: unknown, read: (e: unknown) => T | null, max: number): T[] {
  if (!Array.isArray(v)) return []
  const out: T[] = []
  for (const e of v.slice(0, max)) {
    const r = read(e)
    if (r) out.push(r)
  }
  return out
}
