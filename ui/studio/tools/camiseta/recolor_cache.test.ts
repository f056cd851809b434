import { describe, expect, it } from 'vitest'
import { RecolorCache, recolorKey } from './recolor_cache'

describe('recolour cache', () => {
  it('keeps six colours and evicts the least recently used', () => {
    const cache = new RecolorCache<string>()
    const hexes = ['#AA0000', '#00aa00', '#0000aa', '#111111', '#222222', '#333333']
    for (const h of hexes) cache.set(recolorKey('branca', h), h)
    expect(cache.get(recolorKey('branca', '#aa0000'))).toBe('#AA0000') // key is lower-case; now the most recent
    cache.set(recolorKey('branca', '#444444'), '#444444')
    expect(cache.keys()).toHaveLength(6)
    expect(cache.get(recolorKey('branca', '#00aa00'))).toBeUndefined() // the oldest unused one went
    expect(cache.get(recolorKey('branca', '#aa0000'))).toBe('#AA0000')
    cache.set(recolorKey('branca', '#555555'), '#555555')
    expect(cache.keys()).not.toContain('branca|#0000aa')
    expect(cache.keys()[cache.keys().length - 1]).toBe('branca|#555555')
  })
})
