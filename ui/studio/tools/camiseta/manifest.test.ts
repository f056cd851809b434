import { describe, expect, it } from 'vitest'
import { FILE_NAME_MESSAGE, FILES_MESSAGE, ID_MESSAGE, INVALID, loadManifest, readManifest, validateEntry } from './manifest'

const good = {
  id: 'camiseta-branca-foto',
  kind: 'photo',
  title: 'Camiseta branca (frente)',
  license: 'CC0',
  source: 'estúdio',
  width: 1600,
  height: 1760,
  files: { photo: 'branca.png' },
  shirtColor: 'branca',
  recolor: true,
  calib: { chestUnits: 524.92, chestCm: 52, cx: 500, collarY: 140.5 },
  shade: { shadow: 0.8, light: 0.35 },
  outline: 'M385 62 Q500 205 615 62 L842 142 Z',
}

describe('manifest entries', () => {
  it('accepts a full entry and fills the default reference grey', () => {
    const e = validateEntry(good)
    expect(e.levels).toEqual({ ref: 0.78 })
    expect(e.calib?.chestUnits).toBe(524.92)
    expect(e.recolor).toBe(true)
  })

  it.each([
    ['id with capitals', { id: 'Camiseta' }, ID_MESSAGE],
    ['id starting with a hyphen', { id: '-a' }, ID_MESSAGE],
    ['unknown kind', { kind: 'video' }, INVALID],
    ['empty title', { title: '' }, INVALID],
    ['one-letter licence', { license: 'x' }, INVALID],
    ['width below 400', { width: 399 }, INVALID],
    ['fractional height', { height: 1760.5 }, INVALID],
    ['both files', { files: { photo: 'a.png', luminance: 'b.png' } }, FILES_MESSAGE],
    ['no file', { files: {} }, FILES_MESSAGE],
    ['file in a folder', { files: { photo: 'fotos/a.png' } }, FILE_NAME_MESSAGE],
    ['file going up', { files: { luminance: '..' } }, FILE_NAME_MESSAGE],
    ['other shirt colour', { shirtColor: 'azul' }, INVALID],
    ['chest out of range', { calib: { ...good.calib, chestCm: 81 } }, INVALID],
    ['shade above 1', { shade: { shadow: 1.2, light: 0.3 } }, INVALID],
    ['short outline', { outline: 'M0 0 L1 1' }, INVALID],
    ['reference grey too low', { levels: { ref: 0.2 } }, INVALID],
  ])('refuses %s', (_, change, reason) => {
    expect(() => validateEntry({ ...good, ...change })).toThrow(reason)
  })

  it('keeps the valid entries of a manifest and lists the others with their first reason', () => {
    const m = readManifest({ version: 1, mockups: [good, { ...good, id: 'B', files: {} }, 'x', { ...good, id: 'outra' }] })
    expect(m.entries.map((e) => e.id)).toEqual(['camiseta-branca-foto', 'outra'])
    expect(m.rejected).toEqual([
      { index: 1, id: 'B', reason: ID_MESSAGE },
      { index: 2, id: null, reason: INVALID },
    ])
    expect(readManifest({ version: 2, mockups: [good] }).entries).toEqual([])
  })

  it('gives no entries when the manifest cannot be fetched and always revalidates', async () => {
    const asked: RequestInit[] = []
    const fetcher = (async (_: unknown, init: RequestInit) => {
      asked.push(init)
      return new Response('nope', { status: 404 })
    }) as unknown as typeof fetch
    expect(await loadManifest('x', fetcher)).toEqual({ entries: [], rejected: [] })
    expect(asked[0].cache).toBe('no-cache')
    const broken = (async () => new Response('{', { status: 200 })) as unknown as typeof fetch
    expect((await loadManifest('x', broken)).entries).toEqual([])
  })
})
