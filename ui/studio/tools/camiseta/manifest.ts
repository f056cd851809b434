// The mockup manifest ("/mockups/manifest.json"): the garment images installed with the studio.
// Each entry is checked on its own; an invalid one is set aside with its reason and the others stay.

export type MockupKind = 'photo' | 'render'

export type MockupEntry = Readonly<{
  id: string
  kind: MockupKind
  title: string
  license: string
  source: string
  credit?: string
  width: number
  height: number
  files: Readonly<{ luminance?: string; photo?: string }>
  shirtColor?: 'preta' | 'branca'
  recolor?: boolean
  calib?: Readonly<{ chestUnits: number; chestCm: number; cx: number; collarY: number }>
  shade?: Readonly<{ shadow: number; light: number }>
  outline: string
  levels: Readonly<{ ref: number }>
  print?: Readonly<{ x: number; y: number; w: number; h: number }>
  chestCm?: number
}>

export type RejectedEntry = Readonly<{ index: number; id: string | null; reason: string }>

export type Manifest = Readonly<{ entries: readonly MockupEntry[]; rejected: readonly RejectedEntry[] }>

export const MANIFEST_URL = './mockups/manifest.json'

export const ID_MESSAGE = 'id: letras minúsculas, números e hífens'
export const FILES_MESSAGE = 'files: informe só `luminance` (recolorida) OU só `photo` (já na cor)'
export const FILE_NAME_MESSAGE = 'files: o nome do arquivo não pode ter "/" nem ".."'
export const INVALID = 'inválida'

class Invalid extends Error {}

const fail = (message = INVALID): never => {
  throw new Invalid(message)
}

type Obj = Record<string, unknown>
const isObj = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v)
const text = (v: unknown, min: number): string => (typeof v === 'string' && v.length >= min ? v : fail())
const num = (v: unknown, lo: number, hi: number): number => (typeof v === 'number' && Number.isFinite(v) && v >= lo && v <= hi ? v : fail())
const finite = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : fail())
const int = (v: unknown, lo: number, hi: number): number => (Number.isInteger(v) ? num(v, lo, hi) : fail())
const optional = <T>(v: unknown, read: (v: unknown) => T): T | undefined => (v === undefined ? undefined : read(v))

function fileName(v: unknown): string {
  const name = text(v, 1)
  if (name.includes('/') || name.includes('..')) fail(FILE_NAME_MESSAGE)
  return name
}

function files(v: unknown): MockupEntry['files'] {
  if (!isObj(v)) return fail(FILES_MESSAGE)
  const hasLum = v.luminance !== undefined
  const hasPhoto = v.photo !== undefined
  if (hasLum === hasPhoto) fail(FILES_MESSAGE)
  return hasLum ? { luminance: fileName(v.luminance) } : { photo: fileName(v.photo) }
}

/** The entry read and checked, or the first reason it is refused. */
export function validateEntry(raw: unknown): MockupEntry {
  if (!isObj(raw)) return fail()
  const id = typeof raw.id === 'string' && /^[a-z0-9][a-z0-9-]*$/.test(raw.id) ? raw.id : fail(ID_MESSAGE)
  const kind = raw.kind === 'photo' || raw.kind === 'render' ? raw.kind : fail()
  const title = text(raw.title, 1)
  const license = text(raw.license, 2)
  const source = text(raw.source, 2)
  const credit = optional(raw.credit, (v) => text(v, 0))
  const width = int(raw.width, 400, 6000)
  const height = int(raw.height, 440, 6600)
  const f = files(raw.files)
  const shirtColor = optional(raw.shirtColor, (v) => (v === 'preta' || v === 'branca' ? v : fail()))
  const recolor = optional(raw.recolor, (v) => (typeof v === 'boolean' ? v : fail()))
  const calib = optional(raw.calib, (v) =>
    isObj(v) ? { chestUnits: num(v.chestUnits, 200, 900), chestCm: num(v.chestCm, 30, 80), cx: finite(v.cx), collarY: finite(v.collarY) } : fail(),
  )
  const shade = optional(raw.shade, (v) => (isObj(v) ? { shadow: num(v.shadow, 0, 1), light: num(v.light, 0, 1) } : fail()))
  const outline = text(raw.outline, 10)
  const levels = optional(raw.levels, (v) => (isObj(v) ? { ref: num(v.ref, 0.3, 0.95) } : fail())) ?? { ref: 0.78 }
  const print = optional(raw.print, (v) => (isObj(v) ? { x: finite(v.x), y: finite(v.y), w: finite(v.w), h: finite(v.h) } : fail()))
  const chestCm = optional(raw.chestCm, (v) => num(v, 30, 80))
  const entry: MockupEntry = { id, kind, title, license, source, width, height, files: f, outline, levels }
  return Object.freeze({
    ...entry,
    ...(credit !== undefined ? { credit } : {}),
    ...(shirtColor ? { shirtColor } : {}),
    ...(recolor !== undefined ? { recolor } : {}),
    ...(calib ? { calib } : {}),
    ...(shade ? { shade } : {}),
    ...(print ? { print } : {}),
    ...(chestCm !== undefined ? { chestCm } : {}),
  })
}

/** Every valid entry of a manifest document, and the rejected ones with their reasons. */
export function readManifest(doc: unknown): Manifest {
  const list = isObj(doc) && doc.version === 1 && Array.isArray(doc.mockups) ? doc.mockups : []
  const entries: MockupEntry[] = []
  const rejected: RejectedEntry[] = []
  list.forEach((raw: unknown, index: number) => {
    try {
      entries.push(validateEntry(raw))
    } catch (e) {
      if (!(e instanceof Invalid)) throw e
      const id = isObj(raw) && typeof raw.id === 'string' ? raw.id : null
      rejected.push({ index, id, reason: e.message })
    }
  })
  return { entries, rejected }
}

/** The manifest at `url`, always revalidated with its source; nothing when it cannot be read. */
export async function loadManifest(url = MANIFEST_URL, fetcher: typeof fetch = fetch): Promise<Manifest> {
  try {
    const res = await fetcher(url, { cache: 'no-cache' })
    if (!res.ok) return { entries: [], rejected: [] }
    return readManifest(await res.json())
  } catch {
    return { entries: [], rejected: [] }
  }
}
