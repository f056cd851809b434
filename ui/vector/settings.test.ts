import { describe, expect, it } from 'vitest'
import { defaultVectoriseSettings as D, isRestorableResult, restoreVectoriseSettings, settingsKey } from './settings'

describe('vectorise settings', () => {
  it('restores what is valid and falls back or clamps the rest', () => {
    expect(restoreVectoriseSettings(null)).toEqual(D)
    expect(restoreVectoriseSettings({ kind: 'vector', quality: 'max', advanced: [1] })).toEqual(D)
    expect(
      restoreVectoriseSettings({
        kind: 'photo',
        quality: 'fast',
        advanced: { maxColors: 999, speckle: Number.NaN, smoothing: 1.1, corners: 7, layering: 'cutout' },
        mono: { color: '#ABCDEF', part: 'outline' },
        smooth: 3,
      }),
    ).toEqual({ kind: 'photo', quality: 'fast', advanced: { maxColors: 256, smoothing: 1, corners: 20, layering: 'cutout' }, mono: { color: '#ABCDEF' } })
    expect(restoreVectoriseSettings({ mono: { color: 'red' }, smooth: 2 })).toEqual({ ...D, smooth: 2 })
  })

  it('changes the key with every setting that changes the result, but not with the colour case', () => {
    const mono = { ...D, mono: { color: '#aabbcc' } }
    const base = settingsKey(mono)
    expect(settingsKey({ ...mono, mono: { color: '#AABBCC' } })).toBe(base)
    for (const changed of [
      { ...mono, advanced: { speckle: 3 } },
      { ...mono, advanced: { layering: 'cutout' as const } },
      { ...mono, mono: { color: '#aabbcd' } },
      { ...mono, mono: { color: '#aabbcc', part: 'fill' as const } },
      { ...mono, smooth: 0 as const },
    ])
      expect(settingsKey(changed)).not.toBe(base)
    expect(settingsKey({ ...mono, smooth: 1 })).toBe(base) // the level in effect already
  })

  it('keeps a stored result only when it is whole', () => {
    const stats = { paths: 1, colors: 1, commands: 3, bytes: 90, viewWidth: 10, viewHeight: 10, traceMs: 1, totalMs: 2 }
    expect(isRestorableResult({ svg: '<svg/>', stats, workWidth: 10, workHeight: 10 })).toBe(true)
    expect(isRestorableResult({ svg: '', stats })).toBe(false)
    expect(isRestorableResult({ svg: '<svg/>', stats: { ...stats, bytes: null } })).toBe(false)
    expect(isRestorableResult({ svg: 'x'.repeat(31_457_281), stats })).toBe(false)
  })
})
