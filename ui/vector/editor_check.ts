// "Conferir": the vector against the original at the comparison scale. Extra ink (vector where the
// original has no art) and missing ink (art the vector leaves out), each opened to drop one-pixel
// noise, painted red and blue; their shares of the art; and the widest band, the number of 4-neighbour
// erosions that would empty the wider mask, found in one city-block distance pass instead of eroding
// up to 64 times.

export type CheckStats = Readonly<{ artPixels: number; extraShare: number; missingShare: number; bandPx: number }>
export type CheckResult = Readonly<{ overlay: Uint8ClampedArray; stats: CheckStats; text: string; ok: boolean }>

const MAX_EROSIONS = 64

/** p = clamp(2000 / longer side, 0.25, 4): both images are compared at that scale. */
export const checkScale = (width: number, height: number): number => Math.min(4, Math.max(0.25, 2000 / Math.max(width, height)))

/** One 4-neighbour erosion (pixels on the border cleared), then a dilation kept inside the mask. */
export function openMask(mask: Uint8Array, w: number, h: number): Uint8Array {
  const eroded = new Uint8Array(mask.length)
  for (let y = 1; y < h - 1; y++)
    for (let x = 1; x < w - 1; x++) {
      const i = y * w + x
      eroded[i] = mask[i] & mask[i - 1] & mask[i + 1] & mask[i - w] & mask[i + w]
    }
  const out = new Uint8Array(mask.length)
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = y * w + x
      if (!mask[i]) continue
      out[i] = eroded[i] | (x > 0 ? eroded[i - 1] : 0) | (x < w - 1 ? eroded[i + 1] : 0) | (y > 0 ? eroded[i - w] : 0) | (y < h - 1 ? eroded[i + w] : 0)
    }
  return out
}

/** The number of 4-neighbour erosions (border pixels cleared each time) that empty the mask, at
 *  most 64: the largest city-block distance from a mask pixel to the outside or the border. */
export function erosionsToEmpty(mask: Uint8Array, w: number, h: number): number {
  const d = new Uint16Array(mask.length)
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = y * w + x
      if (!mask[i]) continue
      d[i] = x === 0 || y === 0 ? 1 : Math.min(d[i - 1], d[i - w]) + 1
    }
  let k = 0
  for (let y = h - 1; y >= 0; y--)
    for (let x = w - 1; x >= 0; x--) {
      const i = y * w + x
      if (!mask[i]) continue
      const v = x === w - 1 || y === h - 1 ? 1 : Math.min(d[i], d[i + 1] + 1, d[i + w] + 1)
      d[i] = v
      if (v > k) k = v
    }
  return Math.min(MAX_EROSIONS, k)
}

const percent = (share: number) => (share * 100 < 0.05 ? '0' : (share * 100).toFixed(1).replace('.', ','))
const decimal = (v: number) => String(Math.round(v * 10) / 10).replace('.', ',')

/** Compares the art (original coverage ≥ 0.5) with the vector's ink, both w × h at scale p. */
export function checkMasks(art: Uint8Array, ink: Uint8Array, w: number, h: number, p: number): CheckResult {
  const extra = new Uint8Array(art.length), missing = new Uint8Array(art.length)
  let artPixels = 0
  for (let i = 0; i < art.length; i++) {
    artPixels += art[i]
    extra[i] = ink[i] & (art[i] ^ 1)
    missing[i] = art[i] & (ink[i] ^ 1)
  }
  const e = openMask(extra, w, h), m = openMask(missing, w, h)
  const overlay = new Uint8ClampedArray(art.length * 4)
  let extraCount = 0, missingCount = 0
  for (let i = 0; i < art.length; i++) {
    if (e[i]) overlay.set([255, 45, 45, 235], i * 4), extraCount++
    else if (m[i]) overlay.set([40, 130, 255, 235], i * 4), missingCount++
  }
  const k = Math.max(erosionsToEmpty(e, w, h), erosionsToEmpty(m, w, h))
  const stats = { artPixels, extraShare: extraCount / Math.max(1, artPixels), missingShare: missingCount / Math.max(1, artPixels), bandPx: k ? (2 * k - 1) / p : 0 }
  if (artPixels === 0) return { overlay, stats, text: 'Não encontrei arte na imagem original para comparar.', ok: false }
  if (stats.bandPx === 0) return { overlay, stats, text: 'O vetor acompanha a arte: nenhuma diferença acima de 1 pixel.', ok: true }
  return {
    overlay,
    stats,
    text: `Sobra ${percent(stats.extraShare)}% (vermelho) · falta ${percent(stats.missingShare)}% (azul) · maior diferença: ${decimal(stats.bandPx)} px da imagem original.`,
    ok: stats.extraShare + stats.missingShare < 0.005,
  }
}
