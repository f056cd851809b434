// The mask levels widget's geometry on the 0–255 axis of the difference signal: the histogram's
// bars, the levels curve, the three handles and what dragging one of them writes. Pure.
import { setLevelBlack, setLevelWhite, type HalftoneSettings } from '../../../halftone/settings'

export type LevelHandle = 'black' | 'gamma' | 'white'
type Levels = Readonly<{ black: number; gamma: number; white: number }>

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

export const levelsOf = (s: HalftoneSettings): Levels => ({ black: s.levelBlack, gamma: s.levelGamma, white: s.levelWhite })

/** Bar heights 0–1: the square root of each count over the largest count. */
export function barHeights(counts: readonly number[]): number[] {
  const max = Math.max(0, ...counts)
  return counts.map((c) => (max > 0 ? Math.sqrt(Math.max(0, c) / max) : 0))
}

/** The levels curve at `n` points: [signal 0–255, output 0–1], the same table the engine screens with. */
export function levelsCurve(l: Levels, n = 64): [number, number][] {
  const span = Math.max(1, l.white - l.black)
  return Array.from({ length: n }, (_, i) => {
    const x = (i * 255) / (n - 1)
    const u = (x - l.black) / span
    return [x, u <= 0 ? 0 : u >= 1 ? 1 : u ** (1 / l.gamma)] as [number, number]
  })
}

/** Where the gamma handle sits: the signal value whose output is one half. */
export const gammaHandleAt = (l: Levels) => l.black + (l.white - l.black) * 0.5 ** l.gamma

/** The handle a drag starting at `x` (0–255) moves: the nearest one (ties: black, gamma, white). */
export function nearestHandle(l: Levels, x: number): LevelHandle {
  const at: [LevelHandle, number][] = [
    ['black', l.black],
    ['gamma', gammaHandleAt(l)],
    ['white', l.white],
  ]
  return at.reduce((best, h) => (Math.abs(h[1] - x) < Math.abs(best[1] - x) ? h : best))[0]
}

/** The settings after dragging `handle` to `x` (0–255); the other point moves to keep white above black. */
export function dragLevel(s: HalftoneSettings, handle: LevelHandle, x: number): HalftoneSettings {
  if (handle === 'black') return setLevelBlack(s, x)
  if (handle === 'white') return setLevelWhite(s, x)
  const r = clamp((x - s.levelBlack) / Math.max(1, s.levelWhite - s.levelBlack), 0.03, 0.97)
  const gamma = clamp(Math.round((Math.log(r) / Math.log(0.5)) * 100) / 100, 0.3, 3)
  return gamma === s.levelGamma ? s : { ...s, levelGamma: gamma }
}

/** The caption under the histogram and its accessible label. */
export const levelsZoneCaption = (l: Levels) => `Removido ≤ ${l.black} · Retícula · Sólido ≥ ${l.white}`
export const levelsAriaLabel = (l: Levels) =>
  `Histograma dos tons. Remove até ${l.black}, retícula entre ${l.black} e ${l.white}, sólido a partir de ${l.white}.`
