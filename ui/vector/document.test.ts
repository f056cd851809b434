// Document operations, the colour field and the undo history, including how little a history of 200
// steps keeps on a 60,000-object document.
import { describe, expect, it } from 'vitest'
import {
  deleteObjects,
  documentColours,
  documentFromJson,
  documentObjects,
  fillObjects,
  parseColourInput,
  replaceColour,
  setHidden,
  setPath,
  VectorError,
  type VectorDocument,
  type VectorObject,
} from './document'
import { HISTORY_LIMIT, pushHistory, redoHistory, startHistory, undoHistory, type History } from './history'

const obj = (n: number, fill: string, extra: Partial<VectorObject> = {}): VectorObject => ({ id: `o${n}`, d: `M${n} 0L${n} 1Z`, fill, ...extra })
const doc = (objects: VectorObject[]): VectorDocument =>
  documentFromJson({ width: '100mm', height: '100mm', viewBox: [0, 0, 100, 100], objects })
const base = doc([obj(1, '#ff0000'), obj(2, '#00ff00', { stroke: '#ff0000' }), obj(3, '#ff0000', { hidden: true }), obj(4, 'none', { stroke: '#000000' })])
const summary = (d: VectorDocument) => [...documentObjects(d)].map((o) => `${o.id}:${o.fill}${o.stroke ? `/${o.stroke}` : ''}${o.hidden ? ' h' : ''}`)

describe('vector document operations', () => {
  it.each([
    ['fill one', (d: VectorDocument) => fillObjects(d, ['o2'], '#0000ff'), ['o1:#ff0000', 'o2:#0000ff/#ff0000', 'o3:#ff0000 h', 'o4:none/#000000']],
    ['fill to none', (d: VectorDocument) => fillObjects(d, ['o1', 'o9'], 'none'), ['o1:none', 'o2:#00ff00/#ff0000', 'o3:#ff0000 h', 'o4:none/#000000']],
    ['replace fills and strokes', (d: VectorDocument) => replaceColour(d, '#ff0000', '#123456'),
      ['o1:#123456', 'o2:#00ff00/#123456', 'o3:#123456 h', 'o4:none/#000000']],
    ['hide', (d: VectorDocument) => setHidden(d, ['o1'], true), ['o1:#ff0000 h', 'o2:#00ff00/#ff0000', 'o3:#ff0000 h', 'o4:none/#000000']],
    ['show', (d: VectorDocument) => setHidden(d, ['o3'], false), ['o1:#ff0000', 'o2:#00ff00/#ff0000', 'o3:#ff0000', 'o4:none/#000000']],
    ['delete', (d: VectorDocument) => deleteObjects(d, ['o1', 'o4']), ['o2:#00ff00/#ff0000', 'o3:#ff0000 h']],
  ])('%s', (_, op, expected) => {
    const after = op(base)
    expect(summary(after)).toEqual(expected)
    expect(summary(base)).toEqual(['o1:#ff0000', 'o2:#00ff00/#ff0000', 'o3:#ff0000 h', 'o4:none/#000000'])
    // Objects the operation did not change are the very records of the document before.
    const before = new Map([...documentObjects(base)].map((o) => [o.id, o]))
    for (const o of documentObjects(after)) if (summary(doc([o]))[0] === summary(doc([before.get(o.id)!]))[0]) expect(o).toBe(before.get(o.id))
  })

  it('returns the same document when nothing changes', () => {
    expect(fillObjects(base, ['o1'], '#ff0000')).toBe(base)
    expect(fillObjects(base, [], '#000000')).toBe(base)
    expect(replaceColour(base, '#ff0000', '#ff0000')).toBe(base)
    expect(replaceColour(base, '#abcdef', '#000000')).toBe(base)
    expect(setHidden(base, ['o3'], true)).toBe(base)
    expect(setHidden(base, ['o1'], false)).toBe(base)
    expect(deleteObjects(base, ['o9'])).toBe(base)
    expect(setPath(base, 'o1', 'M1 0L1 1Z')).toBe(base)
    expect(setPath(base, 'o1', 'M5 5L6 6Z').objects.count).toBe(4)
  })

  it('refuses colours that are not "none" or lower-case #rrggbb', () => {
    for (const bad of ['#FF0000', 'red', '#fff', '', ' #ff0000'])
      expect(() => fillObjects(base, ['o1'], bad)).toThrow(new VectorError('cor inválida'))
    expect(() => replaceColour(base, '#ff0000', 'blue')).toThrow(VectorError)
  })

  it('lists fills other than none by count, then by text', () => {
    const d = doc([obj(1, '#bbbbbb'), obj(2, '#aaaaaa'), obj(3, '#cccccc'), obj(4, '#cccccc'), obj(5, 'none')])
    expect(documentColours(d)).toEqual([{ colour: '#cccccc', count: 2 }, { colour: '#aaaaaa', count: 1 }, { colour: '#bbbbbb', count: 1 }])
  })

  it.each([
    [' #ABC ', '#aabbcc'],
    ['ff8800', '#ff8800'],
    ['#FfEe00', '#ffee00'],
    ['#abcd', null],
    ['##abc', null],
    ['#ggg', null],
    ['', null],
  ])('reads the colour field %j as %j', (text, colour) => expect(parseColourInput(text)).toBe(colour))
})

describe('undo history', () => {
  it('pushes, undoes and redoes one document at a time; pushing the present does nothing', () => {
    let h: History<string> = startHistory('a')
    h = pushHistory(pushHistory(h, 'b'), 'c')
    expect(pushHistory(h, 'c')).toBe(h)
    h = undoHistory(undoHistory(h))
    expect(h).toEqual({ past: [], present: 'a', future: ['b', 'c'] })
    expect(undoHistory(h)).toBe(h)
    h = redoHistory(h)
    expect(h).toEqual({ past: ['a'], present: 'b', future: ['c'] })
    h = pushHistory(h, 'd')
    expect(h).toEqual({ past: ['a', 'b'], present: 'd', future: [] })
    expect(redoHistory(h)).toBe(h)
  })

  it('after 201 changes goes back 200 steps only', () => {
    let h = startHistory(0)
    for (let i = 1; i <= 201; i++) h = pushHistory(h, i)
    expect(h.past).toHaveLength(HISTORY_LIMIT)
    for (let i = 0; i < 250; i++) h = undoHistory(h)
    expect(h.present).toBe(1)
    expect(h.future).toHaveLength(200)
  })

  it('keeps 200 recolourings of a 60,000-object document small: only the changed chunks are new', () => {
    const objects = Array.from({ length: 60000 }, (_, i) => obj(i + 1, i % 2 ? '#000000' : '#ffffff'))
    let h = startHistory(doc(objects))
    for (let step = 0; step < 200; step++) {
      const id = `o${1 + ((step * 7919) % 60000)}`
      h = pushHistory(h, fillObjects(h.present, [id], `#${(step + 1).toString(16).padStart(6, '0')}`))
    }
    // Every array slot and object record the history holds, counted once however many documents share it.
    const arrays = new Set<unknown>()
    const records = new Set<unknown>()
    for (const d of [...h.past, h.present]) {
      arrays.add(d.objects.chunks)
      for (const chunk of d.objects.chunks) {
        arrays.add(chunk)
        for (const o of chunk) records.add(o)
      }
    }
    const slots = [...arrays].reduce((n: number, a) => n + (a as unknown[]).length, 0)
    expect(records.size).toBe(60000 + 200)
    // 60,000 slots for the first document, then per step one chunk of 256 and the list of 235 chunks.
    expect(slots).toBeLessThanOrEqual(60000 + 235 + 200 * (256 + 235))
    // A copy of the object array per step would have held 201 × 60,000 slots.
    expect(slots * 20).toBeLessThan(201 * 60000)
  })
})
