// The separation's engine calls, the same in the "silk" worker and in the page: palette analysis,
// separation into masks, the composite preview, colour names, document operations, the inspection
// and the films. Records cross as JSON text; pixels are copied into module memory once per call.
import { callEngine, EngineError, readResult, takeResultBytes, takeResultText, withBytes, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import {
  readFilmGeometry,
  readFindings,
  readPaletteResult,
  readSeparationDoc,
  readSeparationSummary,
  type FileColor,
  type FilmGeometry,
  type FilmSettings,
  type InspectionFinding,
  type PaletteResult,
  type SeparationDoc,
  type SeparationMode,
  type SeparationResult,
} from './records'

export type Rgba = Readonly<{ data: Uint8Array | Uint8ClampedArray; w: number; h: number }>

const decoder = new TextDecoder()

function bytesOf(image: Rgba): Uint8Array {
  return new Uint8Array(image.data.buffer, image.data.byteOffset, image.data.byteLength)
}

/** Splits a framed result: 4 bytes little-endian n, n bytes of JSON, then the payload (copied). */
function takeFramed(m: EngineModule): { json: unknown; payload: Uint8Array } {
  return readResult(m, (bytes) => {
    const n = new DataView(bytes.buffer, bytes.byteOffset, 4).getUint32(0, true)
    return { json: JSON.parse(decoder.decode(bytes.subarray(4, 4 + n))), payload: bytes.slice(4 + n) }
  })
}

function checked<T>(value: T | null, what: string): T {
  if (value === null) throw new EngineError(`Resposta inválida do motor (${what}).`)
  return value
}

/** The palette of the working raster; null when it has no visible pixel. `want` null: the suggestion. */
export function analysePalette(m: EngineModule, image: Rgba, want: number | null): PaletteResult | null {
  withBytes(m, bytesOf(image), (rgba) => callEngine(m, '_kp_separation_palette', rgba, image.w, image.h, want ?? 0))
  const json: unknown = JSON.parse(takeResultText(m))
  return json === null ? null : checked(readPaletteResult(json), 'paleta')
}

export function separate(m: EngineModule, image: Rgba, doc: SeparationDoc, mmPerPx: number): SeparationResult {
  withBytes(m, bytesOf(image), (rgba) =>
    withText(m, JSON.stringify(doc), (json, length) =>
      callEngine(m, '_kp_separation_separate', rgba, image.w, image.h, json, length, mmPerPx),
    ),
  )
  const { json, payload } = takeFramed(m)
  const summary = checked(readSeparationSummary(json), 'separação')
  const size = summary.w * summary.h
  const at = (i: number) => payload.subarray(i * size, (i + 1) * size)
  const masks = Array.from({ length: summary.channels }, (_, i) => at(i))
  const base = summary.base ? at(summary.channels) : null
  const baseRaw = summary.baseRaw ? at(summary.channels + (summary.base ? 1 : 0)) : null
  return { summary, masks, base, baseRaw }
}

export type CompositeOptions = Readonly<{ fabric: string; showBase: boolean; onlyChannel: number | null }>

/** The composite preview, w × h RGBA, opaque. */
export function compositePreview(m: EngineModule, image: Rgba, doc: SeparationDoc, mmPerPx: number, o: CompositeOptions) {
  const fabric = parseInt(o.fabric.slice(1), 16)
  withBytes(m, bytesOf(image), (rgba) =>
    withText(m, JSON.stringify(doc), (json, length) =>
      callEngine(m, '_kp_separation_composite', rgba, image.w, image.h, json, length, mmPerPx, fabric, o.showBase ? 1 : 0, o.onlyChannel ?? -1),
    ),
  )
  return takeResultBytes(m)
}

export function colorName(m: EngineModule, hex: string): string {
  const v = parseInt(hex.slice(1), 16)
  callEngine(m, '_kp_separation_color_name', (v >> 16) & 255, (v >> 8) & 255, v & 255)
  return takeResultText(m)
}

function docReply(m: EngineModule): SeparationDoc {
  return checked(readSeparationDoc(JSON.parse(takeResultText(m))), 'documento')
}

export function createSeparation(m: EngineModule, mode: SeparationMode, palette: readonly string[]): SeparationDoc {
  withText(m, mode, (mp, ml) => withText(m, JSON.stringify(palette), (pp, pl) => callEngine(m, '_kp_separation_create', mp, ml, pp, pl)))
  return docReply(m)
}

export type DocOperation =
  | { type: 'merge'; into: string; from: string }
  | { type: 'split'; id: string }
  | { type: 'recolor'; id: string; color: string }
  | { type: 'lock'; id: string; locked: boolean }
  | { type: 'move'; id: string; delta: -1 | 1 }
  | { type: 'splitRegion'; id: string; x: number; y: number }

/** The document after `op`; an operation on unknown ids (or refused) gives an equal document. */
export function editSeparation(m: EngineModule, doc: SeparationDoc, op: DocOperation): SeparationDoc {
  withText(m, JSON.stringify(doc), (dp, dl) => withText(m, JSON.stringify(op), (op2, ol) => callEngine(m, '_kp_separation_edit', dp, dl, op2, ol)))
  return docReply(m)
}

export type InspectionInput = Readonly<{
  coverage: readonly number[]
  graded: readonly boolean[]
  thinShare: readonly number[]
  baseVanished: number
  partialAlpha: boolean
  darkFabric: boolean
}>

export function inspectFilms(
  m: EngineModule,
  doc: SeparationDoc,
  settings: FilmSettings,
  input: InspectionInput,
): { geometry: FilmGeometry; findings: readonly InspectionFinding[] } {
  withText(m, JSON.stringify({ doc, settings, input }), (p, l) => callEngine(m, '_kp_separation_inspect', p, l))
  const r = JSON.parse(takeResultText(m)) as { geometry: unknown; findings: unknown }
  return { geometry: checked(readFilmGeometry(r.geometry), 'geometria'), findings: checked(readFindings(r.findings), 'inspeção') }
}

export type FilmJob = Readonly<{
  doc: SeparationDoc
  settings: FilmSettings
  fileColor: FileColor
  artName: string
  only: number | 'base' | null
  fabric: string
  createdAt: string
  date: Readonly<{ year: number; month: number; day: number; hours: number; minutes: number; seconds: number }>
}>

export type FilmFiles = Readonly<{
  summary: Readonly<{
    films: readonly Readonly<{ file: string; channel: string; order: number; halftone: string }>[]
    notices: readonly string[]
    geometry: FilmGeometry
    findings?: readonly InspectionFinding[]
    zipName?: string // the package
    fileName?: string // one film
    message: string
  }>
  bytes: Uint8Array // the ZIP, or the one PNG film with `only`
}>

/** The films of `image` (the full-resolution artwork): the ZIP package, or one film with `only`. */
export function exportFilms(m: EngineModule, image: Rgba, job: FilmJob): FilmFiles {
  withBytes(m, bytesOf(image), (rgba) =>
    withText(m, JSON.stringify(job), (json, length) => callEngine(m, '_kp_separation_films', rgba, image.w, image.h, json, length)),
  )
  const { json, payload } = takeFramed(m)
  return { summary: json as FilmFiles['summary'], bytes: payload }
}

export type VectorLayer = Readonly<{ name: string; color: string; svg: string | null; paths: number; note: string; viewBox: string }>

export type VectorLayersRequest = Readonly<{
  doc: SeparationDoc
  mmPerPx: number
  widthMm: number
  heightMm: number
  artName: string
  zip: boolean
  date?: FilmJob['date']
}>

/** The channels of the working raster's separation traced into vector layers (and their ZIP with `zip`). */
export function vectorLayers(
  m: EngineModule,
  image: Rgba,
  req: VectorLayersRequest,
): { layers: readonly VectorLayer[]; zipName?: string; message?: string; zip: Uint8Array } {
  withBytes(m, bytesOf(image), (rgba) =>
    withText(m, JSON.stringify(req), (json, length) => callEngine(m, '_kp_separation_vector_layers', rgba, image.w, image.h, json, length)),
  )
  const { json, payload } = takeFramed(m)
  const r = json as { layers: VectorLayer[]; zipName?: string; message?: string }
  return { ...r, zip: payload }
}
