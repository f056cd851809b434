// The "Conferir" view's comparison in the page: the original and the vector drawn at the comparison
// scale, the art taken from the original's transparency (or, on an opaque picture, from its
// difference to the border colour), the vector's ink where its alpha reaches 128.
import type { WorkImage } from '../../document/artwork'
import { documentObjects, type VectorDocument } from '../../../vector/document'
import { checkMasks, checkScale, type CheckResult } from '../../../vector/editor_check'
import { drawObject } from './stage_paint'

export type CheckView = Readonly<{ overlay: ImageBitmap | null; text: string; ok: boolean }>

const SILHOUETTE = 'A conferência compara a silhueta: use com arte de fundo transparente ou com o vetor em Cor única.'
const BORDER_DISTANCE = 40

function pixels(draw: (ctx: OffscreenCanvasRenderingContext2D) => void, w: number, h: number): Uint8ClampedArray {
  const c = new OffscreenCanvas(w, h)
  const ctx = c.getContext('2d', { willReadFrequently: true })!
  draw(ctx)
  return ctx.getImageData(0, 0, w, h).data
}

/** The art of the original: coverage from alpha when it has transparency, else off the border colour. */
function artOf(rgba: Uint8ClampedArray, w: number, h: number): { art: Uint8Array; fromAlpha: boolean } {
  const n = w * h
  const art = new Uint8Array(n)
  let transparent = false
  for (let i = 0; i < n && !transparent; i++) transparent = rgba[i * 4 + 3] < 250
  if (transparent) {
    for (let i = 0; i < n; i++) art[i] = rgba[i * 4 + 3] >= 128 ? 1 : 0
    return { art, fromAlpha: true }
  }
  const sum = [0, 0, 0]
  let count = 0
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      if (y !== 0 && y !== h - 1 && x !== 0 && x !== w - 1) continue
      for (let c = 0; c < 3; c++) sum[c] += rgba[(y * w + x) * 4 + c]
      count++
    }
  const border = sum.map((v) => v / Math.max(1, count))
  for (let i = 0; i < n; i++) {
    const d = Math.hypot(rgba[i * 4] - border[0], rgba[i * 4 + 1] - border[1], rgba[i * 4 + 2] - border[2])
    art[i] = d > BORDER_DISTANCE ? 1 : 0
  }
  return { art, fromAlpha: false }
}

export async function runCheck(image: WorkImage, doc: VectorDocument): Promise<CheckView> {
  try {
    const p = checkScale(image.canvas.width, image.canvas.height)
    const w = Math.max(1, Math.round(image.canvas.width * p)), h = Math.max(1, Math.round(image.canvas.height * p))
    const source = await createImageBitmap(new ImageData(image.canvas.data as Uint8ClampedArray<ArrayBuffer>, image.canvas.width, image.canvas.height))
    const original = pixels((ctx) => {
      ctx.imageSmoothingEnabled = false
      ctx.drawImage(source, 0, 0, w, h)
    }, w, h)
    const { art, fromAlpha } = artOf(original, w, h)
    let drawn: Uint8ClampedArray
    try {
      const vb = doc.viewBox
      const v = { s: w / vb[2], tx: (-vb[0] * w) / vb[2], ty: (-vb[1] * h) / vb[3] }
      drawn = pixels((ctx) => {
        for (const o of documentObjects(doc)) if (!o.hidden) drawObject(ctx as unknown as CanvasRenderingContext2D, o, v, 1)
      }, w, h)
    } catch {
      return { overlay: null, text: 'Não foi possível desenhar o vetor para conferir.', ok: false }
    }
    const ink = new Uint8Array(w * h)
    let inked = 0
    for (let i = 0; i < ink.length; i++) inked += ink[i] = drawn[i * 4 + 3] >= 128 ? 1 : 0
    if (!fromAlpha && inked > 0.98 * ink.length) return { overlay: null, text: SILHOUETTE, ok: false }
    const r: CheckResult = checkMasks(art, ink, w, h, p)
    const overlay = await createImageBitmap(new ImageData(r.overlay as Uint8ClampedArray<ArrayBuffer>, w, h))
    return { overlay, text: r.text, ok: r.ok }
  } catch {
    return { overlay: null, text: 'Não foi possível comparar o vetor com a imagem.', ok: false }
  }
}
