// A tool's committed record in an artwork: what the tool contributes to a version (a crop frame, a
// removal recipe, halftone settings…), keyed by tool. Each tool that keeps one describes it here
// once: its empty value, its validator at the storage boundary, its equality and its word in a
// version's label. Every entry carries its kind, so versions, labels and stored projects treat all
// tools alike without a list of them; a tool that is not built yet simply has no record.

export type ToolId = string

export type ToolRecord<R> = Readonly<{
  tool: ToolId
  /** The field name in saved projects and sessions: a stored format, never renamed. */
  storedAs: string
  /** The value when the artwork has no record of this tool. */
  empty: R
  /** A stored value as a valid record (repaired where it can be), or null to use `empty`. */
  validate: (stored: unknown) => R | null
  equal: (a: R, b: R) => boolean
  /** Its word in a version's label ("Recortada"), or null when it adds none. */
  label: (r: R) => string | null
  /** Place of the word in a label: lower comes first. */
  labelOrder: number
}>

/** A kind of record whatever its value type (lists of kinds; each accessor restores the type). */
export type AnyRecord = ToolRecord<any>
type Entry = Readonly<{ kind: AnyRecord; value: unknown }>

/** The committed records of an artwork (or of one version), by tool id. */
export type Committed = Readonly<Record<ToolId, Entry>>

export const NO_RECORDS: Committed = Object.freeze({})

export function recordOf<R>(c: Committed, kind: ToolRecord<R>): R {
  const e = c[kind.tool]
  return e ? (e.value as R) : kind.empty
}

export function withRecord<R>(c: Committed, kind: ToolRecord<R>, value: R): Committed {
  if (c[kind.tool]?.value === value) return c
  return { ...c, [kind.tool]: { kind, value } }
}

const kindsOf = (a: Committed, b: Committed): AnyRecord[] => {
  const kinds = new Map<ToolId, AnyRecord>()
  for (const e of [...Object.values(a), ...Object.values(b)]) kinds.set(e.kind.tool, e.kind)
  return [...kinds.values()]
}

/** Every tool's record equal by that tool's own equality (an absent record is its empty one). */
export function recordsEqual(a: Committed, b: Committed): boolean {
  return kindsOf(a, b).every((k) => k.equal(recordOf(a, k), recordOf(b, k)))
}

/** "Sem fundo + recortada + halftone"; "Original" when no record adds a word. `omit` leaves one tool out. */
export function recordsLabel(c: Committed, omit?: AnyRecord): string {
  const words = Object.values(c)
    .filter((e) => e.kind !== omit)
    .sort((x, y) => x.kind.labelOrder - y.kind.labelOrder)
    .map((e) => e.kind.label(e.value))
    .filter((w): w is string => w !== null)
  if (!words.length) return 'Original'
  return words.map((w, i) => (i === 0 ? w : w.charAt(0).toLowerCase() + w.slice(1))).join(' + ')
}

/** The records as stored fields (`storedAs` → value). */
export function storeRecords(c: Committed): Record<string, unknown> {
  return Object.fromEntries(Object.values(c).map((e) => [e.kind.storedAs, e.value]))
}

/** Stored fields read back through each kind's validator; a field absent or unusable gives no record
 *  (the kind's empty one stands for it), so a tool added later adds nothing to older states. */
export function readRecords(stored: Readonly<Record<string, unknown>>, kinds: readonly AnyRecord[]): Committed {
  let c = NO_RECORDS
  for (const k of kinds) {
    const value = k.validate(stored[k.storedAs])
    if (value !== null) c = withRecord(c, k, value)
  }
  return c
}
