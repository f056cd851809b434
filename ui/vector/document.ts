// The vector document the editor works on: the view box and size as imported and the path objects in
// drawing order (the first lies at the bottom). Records are plain and never changed in place; every
// operation returns the same document when nothing changes and shares each untouched object record
// (and each untouched chunk of the object list) with the document it came from.
import { listFilter, listFrom, listItems, listIterate, listMap, type ObjectList } from './document_objects'

/** Fields other than id, d and fill are present only when they differ from the default. */
export type VectorObject = Readonly<{
  id: string
  name?: string
  d: string
  fill: string
  fillRule?: 'evenodd' | 'nonzero'
  fillOpacity?: number
  opacity?: number
  stroke?: string
  strokeWidth?: number
  strokeOpacity?: number
  strokeLinejoin?: string
  strokeLinecap?: string
  transform?: string
  hidden?: true
}>

export type VectorDocument = Readonly<{
  width: string
  height: string
  viewBox: readonly [number, number, number, number]
  title?: string
  objects: ObjectList<VectorObject>
}>

/** The document as the engine's import answers it and its writer reads it (objects as one array). */
export type VectorDocumentJson = Omit<VectorDocument, 'objects'> & { objects: VectorObject[] }

export type ColourCount = Readonly<{ colour: string; count: number }>

export class VectorError extends Error {}

export function documentFromJson(json: VectorDocumentJson): VectorDocument {
  return { ...json, objects: listFrom(json.objects) }
}

export function documentToJson(doc: VectorDocument): VectorDocumentJson {
  return { ...doc, objects: listItems(doc.objects) }
}

export const documentObjects = (doc: VectorDocument): Iterable<VectorObject> => listIterate(doc.objects)

const isPaint = (c: string) => c === 'none' || /^#[0-9a-f]{6}$/.test(c)

function checkedPaint(colour: string): string {
  if (!isPaint(colour)) throw new VectorError('cor inválida')
  return colour
}

/** The panel's colour field: trimmed, any case, an optional "#", 3 or 6 hexadecimal digits (3 are
 *  doubled). Null for anything else. */
export function parseColourInput(text: string): string | null {
  const m = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/.exec(text.trim().toLowerCase())
  if (!m) return null
  const hex = m[1].length === 3 ? [...m[1]].map((c) => c + c).join('') : m[1]
  return `#${hex}`
}

function withObjects(doc: VectorDocument, objects: ObjectList<VectorObject>): VectorDocument {
  return objects === doc.objects ? doc : { ...doc, objects }
}

const mapIds = (doc: VectorDocument, ids: Iterable<string>, f: (o: VectorObject) => VectorObject) => {
  const wanted = new Set(ids)
  return wanted.size === 0 ? doc : withObjects(doc, listMap(doc.objects, (o) => (wanted.has(o.id) ? f(o) : o)))
}

export function fillObjects(doc: VectorDocument, ids: Iterable<string>, colour: string): VectorDocument {
  checkedPaint(colour)
  return mapIds(doc, ids, (o) => (o.fill === colour ? o : { ...o, fill: colour }))
}

/** Every fill and stroke equal to `from` becomes `to`, across the whole document. */
export function replaceColour(doc: VectorDocument, from: string, to: string): VectorDocument {
  checkedPaint(from)
  checkedPaint(to)
  if (from === to) return doc
  return withObjects(
    doc,
    listMap(doc.objects, (o) => {
      if (o.fill !== from && o.stroke !== from) return o
      return { ...o, ...(o.fill === from && { fill: to }), ...(o.stroke === from && { stroke: to }) }
    }),
  )
}

export function setHidden(doc: VectorDocument, ids: Iterable<string>, hidden: boolean): VectorDocument {
  return mapIds(doc, ids, (o) => {
    if (Boolean(o.hidden) === hidden) return o
    if (hidden) return { ...o, hidden: true }
    const { hidden: _, ...shown } = o
    return shown
  })
}

export function deleteObjects(doc: VectorDocument, ids: Iterable<string>): VectorDocument {
  const gone = new Set(ids)
  return gone.size === 0 ? doc : withObjects(doc, listFilter(doc.objects, (o) => !gone.has(o.id)))
}

const colourCounts = new WeakMap<VectorDocument, readonly ColourCount[]>()

export function setPath(doc: VectorDocument, id: string, d: string): VectorDocument {
  const next = mapIds(doc, [id], (o) => (o.d === d ? o : { ...o, d }))
  const colours = colourCounts.get(doc)
  if (colours) colourCounts.set(next, colours) // a new path keeps every fill
  return next
}

/** The distinct fills other than "none" with their object counts, most used first, then by text.
 *  Counted once per document record (the panel asks at every render). */
export function documentColours(doc: VectorDocument): readonly ColourCount[] {
  let list = colourCounts.get(doc)
  if (!list) {
    const counts = new Map<string, number>()
    for (const o of documentObjects(doc)) if (o.fill !== 'none') counts.set(o.fill, (counts.get(o.fill) ?? 0) + 1)
    list = [...counts]
      .map(([colour, count]) => ({ colour, count }))
      .sort((a, b) => b.count - a.count || (a.colour < b.colour ? -1 : a.colour > b.colour ? 1 : 0))
    colourCounts.set(doc, list)
  }
  return list
}
