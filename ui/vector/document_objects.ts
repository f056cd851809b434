// The object list of a vector document: the objects in drawing order, held in chunks of at most
// CHUNK records. A change to a few objects copies only the chunks that hold them (and the short list
// of chunks), so the 200 documents of the undo history share everything else: a step on a 60,000-
// object document costs a few kilobytes, not a copy of 60,000 references.

const CHUNK = 256

export type ObjectList<T> = Readonly<{ chunks: readonly (readonly T[])[]; count: number }>

export function listFrom<T>(items: readonly T[]): ObjectList<T> {
  const chunks: T[][] = []
  for (let i = 0; i < items.length; i += CHUNK) chunks.push(items.slice(i, i + CHUNK))
  return { chunks, count: items.length }
}

export function listItems<T>(list: ObjectList<T>): T[] {
  return list.chunks.flat() as T[]
}

export function* listIterate<T>(list: ObjectList<T>): Generator<T> {
  for (const chunk of list.chunks) yield* chunk
}

/** Each item through `f`; the same list when `f` returns every item unchanged, and every chunk
 *  without a change kept as it was. */
export function listMap<T>(list: ObjectList<T>, f: (item: T) => T): ObjectList<T> {
  let chunks: (readonly T[])[] | null = null
  list.chunks.forEach((chunk, c) => {
    let copy: T[] | null = null
    chunk.forEach((item, i) => {
      const next = f(item)
      if (next === item) return
      copy ??= chunk.slice()
      copy[i] = next
    })
    if (!copy) return
    chunks ??= list.chunks.slice()
    chunks[c] = copy
  })
  return chunks ? { chunks, count: list.count } : list
}

/** The items `keep` accepts, in order; the same list when it accepts them all. Emptied chunks go. */
export function listFilter<T>(list: ObjectList<T>, keep: (item: T) => boolean): ObjectList<T> {
  let chunks: (readonly T[])[] | null = null
  let count = 0
  list.chunks.forEach((chunk, c) => {
    const kept = chunk.filter(keep)
    count += kept.length
    if (kept.length === chunk.length) {
      chunks?.push(chunk)
      return
    }
    chunks ??= list.chunks.slice(0, c)
    if (kept.length > 0) chunks.push(kept)
  })
  return chunks ? { chunks, count } : list
}
