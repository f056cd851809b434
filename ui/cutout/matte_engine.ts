// The refined matte of an automatic run's AI operation, computed by the engine module (in the
// "recorte" worker or, when it fails, in the page; the same bytes either way): the alpha of the
// picture's edge band re-estimated from its colours, with the corrected colours of the refined pixels.
import { callEngine, readResult, withBytes, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import type { NormFrame, Pixels } from './cutout_engine'
import type { AiOp } from './recipe'

export type MatteStats = Readonly<{ bandPixels: number; refined: number; confident: number; fallback: boolean }>

/** `alpha` is width × height; `band` lists pixel indices (y × width + x) and `rgb` their corrected
 *  colours, 3 bytes each (null when the refinement gave up or was not asked for). A pixel may be
 *  listed more than once: the later entry wins. */
export type MatteResult = Readonly<{ alpha: Uint8Array; band: Uint32Array | null; rgb: Uint8Array | null; stats: MatteStats }>

/** The matte of `op` on `image` (the picture showing `frame` of the original image, null: all of
 *  it) with the "Intensidade da remoção" `strength` (0..100). */
export function computeMatte(m: EngineModule, image: Pixels, frame: NormFrame | null, op: AiOp, strength: number): MatteResult {
  if (image.data.byteLength !== image.width * image.height * 4) throw new Error('matte_engine: tamanho dos pixels não confere')
  const json = JSON.stringify({
    recipe: { ops: [{ kind: 'ai', w: op.w, h: op.h, matting: op.matting, face: op.face ?? null }], refine: { strength } },
    frame,
  })
  const rgba = new Uint8Array(image.data.buffer, image.data.byteOffset, image.data.byteLength)
  withBytes(m, rgba, (pp) =>
    withText(m, json, (jp, jl) => withBytes(m, op.prob, (mp, ml) => callEngine(m, '_kp_cutout_matte', pp, image.width, image.height, jp, jl, mp, ml))),
  )
  return readResult(m, (b) => {
    const head = new DataView(b.buffer, b.byteOffset, 20)
    const at = (k: number) => head.getUint32(4 * k, true)
    const n = at(4)
    const size = image.width * image.height
    const alpha = b.slice(20, 20 + size)
    const band = new Uint32Array(n)
    const indices = new DataView(b.buffer, b.byteOffset + 20 + size, 4 * n)
    for (let i = 0; i < n; i++) band[i] = indices.getUint32(4 * i, true)
    const rgb = b.slice(20 + size + 4 * n, 20 + size + 7 * n)
    const stats = { bandPixels: at(0), refined: at(1), confident: at(2), fallback: at(3) === 1 }
    const patched = !stats.fallback && op.matting
    return { alpha, band: patched ? band : null, rgb: patched ? rgb : null, stats }
  })
}
