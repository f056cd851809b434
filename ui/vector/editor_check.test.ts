// The check of the vector against the original: opening, the band in one distance pass (the same
// count as eroding until empty), shares and texts.
import { describe, expect, it } from 'vitest'
import { checkMasks, checkScale, erosionsToEmpty, openMask } from './editor_check'

const grid = (rows: string[]) => Uint8Array.from(rows.join('').split(''), (c) => (c === '#' ? 1 : 0))

function erodeUntilEmpty(mask: Uint8Array, w: number, h: number): number {
  let m = mask, k = 0
  while (m.some((v) => v) && k < 64) {
    const next = new Uint8Array(m.length)
    for (let y = 1; y < h - 1; y++) for (let x = 1; x < w - 1; x++) {
      const i = y * w + x
      next[i] = m[i] & m[i - 1] & m[i + 1] & m[i - w] & m[i + w]
    }
    m = next
    k++
  }
  return k
}

describe('vector check', () => {
  it('opening drops one-pixel noise and the corners of a block', () => {
    const m = grid(['#.......', '........', '..####..', '..####..', '..####..', '.......#'])
    expect([...openMask(m, 8, 6)]).toEqual([...grid(['........', '........', '...##...', '..####..', '...##...', '........'])])
  })

  it('counts erosions to empty in one pass, as eroding does', () => {
    let seed = 7
    const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648)
    for (const [w, h, fill] of [[9, 7, 0.9], [30, 20, 0.97], [64, 64, 0.995], [5, 5, 1]] as const) {
      const m = Uint8Array.from({ length: w * h }, () => (rand() < fill ? 1 : 0))
      expect(erosionsToEmpty(m, w, h), `${w}×${h}`).toBe(erodeUntilEmpty(m, w, h))
    }
    expect(erosionsToEmpty(new Uint8Array(200 * 200).fill(1), 200, 200)).toBe(64)
  })

  it.each([
    ['no art', ['......', '......'], ['..##..', '......'], 'Não encontrei arte na imagem original para comparar.', false],
    ['a match', ['.####.', '.####.', '.####.'], ['.####.', '.####.', '.####.'], 'O vetor acompanha a arte: nenhuma diferença acima de 1 pixel.', true],
    ['one-pixel differences only', ['.####.', '.####.', '.####.'], ['.###..', '.#####', '.####.'], 'O vetor acompanha a arte: nenhuma diferença acima de 1 pixel.', true],
  ])('%s', (_, art, ink, text, ok) => {
    const w = art[0].length, h = art.length
    expect(checkMasks(grid(art), grid(ink), w, h, 1)).toMatchObject({ text, ok })
  })

  it('reports shares and the widest band in original pixels', () => {
    const art = grid(['..........', '.########.', '.########.', '.########.', '.########.', '.########.', '..........'])
    const ink = grid(['..........', '.####.....', '.####.....', '.####.....', '.####.....', '.####.....', '..........'])
    const r = checkMasks(art, ink, 10, 7, 2)
    expect(r.stats).toEqual({ artPixels: 40, extraShare: 0, missingShare: 16 / 40, bandPx: (2 * 2 - 1) / 2 })
    expect(r.text).toBe('Sobra 0% (vermelho) · falta 40,0% (azul) · maior diferença: 1,5 px da imagem original.')
    expect(r.ok).toBe(false)
    expect([...r.overlay.subarray((1 * 10 + 6) * 4, (1 * 10 + 6) * 4 + 4)]).toEqual([40, 130, 255, 235])
    expect(checkScale(4000, 1000)).toBe(0.5)
    expect(checkScale(100, 100)).toBe(4)
    expect(checkScale(20000, 100)).toBe(0.25)
  })
})
