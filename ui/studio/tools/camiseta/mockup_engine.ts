// The mockup's engine calls and the shading host that answers the "camiseta" worker's requests (the
// same code runs in the page when the worker is unavailable): garment files decoded, their shading
// maps and tissue computed by the engine, maps handed back as bitmaps.
import { callEngine, readResult, withBytes } from '../../../engine/engine'
import { loadEngine, type EngineModule } from '../../../engine/module'
import type { MockupReply, MockupRequest } from '../../../workers/mockup_protocol'

export const TISSUE_MISSING = 'tecido não carregado'

type Grey = Uint8Array
type Pixels = Readonly<{ width: number; height: number; data: Uint8ClampedArray }>

function makeCanvas(w: number, h: number): OffscreenCanvas | HTMLCanvasElement {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h)
  const c = document.createElement('canvas')
  c.width = w
  c.height = h
  return c
}

async function decode(file: Blob): Promise<{ bitmap: ImageBitmap; pixels: Pixels }> {
  const bitmap = await createImageBitmap(file)
  const c = makeCanvas(bitmap.width, bitmap.height)
  const ctx = c.getContext('2d') as OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D
  ctx.drawImage(bitmap, 0, 0)
  const img = ctx.getImageData(0, 0, bitmap.width, bitmap.height)
  return { bitmap, pixels: { width: img.width, height: img.height, data: img.data } }
}

/** A grey map as an opaque grey bitmap (drawn with multiply, screen or overlay). */
export function greyBitmap(grey: Grey, w: number, h: number): Promise<ImageBitmap> {
  const rgba = new Uint8ClampedArray(w * h * 4)
  for (let i = 0, j = 0; i < grey.length; i++, j += 4) {
    rgba[j] = rgba[j + 1] = rgba[j + 2] = grey[i]
    rgba[j + 3] = 255
  }
  return createImageBitmap(new ImageData(rgba, w, h))
}

const planes = (bytes: Uint8Array, n: number, count: number): Grey[] => Array.from({ length: count }, (_, k) => bytes.slice(k * n, (k + 1) * n))

function withPixels<T>(m: EngineModule, p: Pixels, body: (ptr: number) => T): T {
  return withBytes(m, new Uint8Array(p.data.buffer, p.data.byteOffset, p.data.byteLength), (ptr) => body(ptr))
}

export function fabricIn(m: EngineModule): { width: number; height: number; shadow: Grey; light: Grey } {
  callEngine(m, '_kp_mockup_fabric')
  return readResult(m, (bytes) => {
    const head = new DataView(bytes.buffer, bytes.byteOffset, 8)
    const width = head.getInt32(0, true)
    const height = head.getInt32(4, true)
    const [shadow, light] = planes(bytes.subarray(8), width * height, 2)
    return { width, height, shadow, light }
  })
}

export function photoShadingIn(m: EngineModule, p: Pixels): Grey[] {
  withPixels(m, p, (ptr) => callEngine(m, '_kp_mockup_shade_photo', ptr, p.width, p.height))
  return readResult(m, (bytes) => planes(bytes, p.width * p.height, 2))
}

export function luminanceShadingIn(m: EngineModule, p: Pixels, ref: number): Grey[] {
  withPixels(m, p, (ptr) => callEngine(m, '_kp_mockup_shade_luminance', ptr, p.width, p.height, ref))
  return readResult(m, (bytes) => planes(bytes, p.width * p.height, 3))
}

export function tissueIn(m: EngineModule, p: Pixels): Uint8Array {
  withPixels(m, p, (ptr) => callEngine(m, '_kp_mockup_tissue', ptr, p.width, p.height))
  return readResult(m, (bytes) => bytes.slice())
}

export function recolorIn(m: EngineModule, tissue: Uint8Array, w: number, h: number, hex: string): Uint8ClampedArray {
  const rgb = parseInt(hex.replace('#', ''), 16)
  withBytes(m, tissue, (ptr) => callEngine(m, '_kp_mockup_recolor', ptr, w, h, rgb))
  return readResult(m, (bytes) => new Uint8ClampedArray(bytes))
}

/** Answers mockup requests; keeps the tissue of every shaded recolourable photo by key. */
export class MockupShader {
  private readonly tissues = new Map<string, { w: number; h: number; data: Uint8Array }>()

  async handle(req: MockupRequest): Promise<[MockupReply, Transferable[]]> {
    const m = await loadEngine()
    switch (req.type) {
      case 'shade': {
        const { bitmap, pixels } = await decode(req.file)
        const w = pixels.width
        const h = pixels.height
        if (req.photo) {
          const [shadow, light] = photoShadingIn(m, pixels)
          if (req.tissueKey) this.tissues.set(req.tissueKey, { w, h, data: tissueIn(m, pixels) })
          const maps = { shadow: await greyBitmap(shadow, w, h), light: await greyBitmap(light, w, h) }
          return [{ type: 'done', id: req.id, width: w, height: h, base: bitmap, ...maps, detail: null }, [bitmap, maps.shadow, maps.light]]
        }
        bitmap.close()
        const [shadow, light, detail] = luminanceShadingIn(m, pixels, req.ref)
        const maps = { shadow: await greyBitmap(shadow, w, h), light: await greyBitmap(light, w, h), detail: await greyBitmap(detail, w, h) }
        return [{ type: 'done', id: req.id, width: w, height: h, base: null, ...maps }, [maps.shadow, maps.light, maps.detail]]
      }
      case 'colorize': {
        const t = this.tissues.get(req.tissueKey)
        if (!t) throw new Error(TISSUE_MISSING)
        const rgba = recolorIn(m, t.data, t.w, t.h, req.hex)
        const bitmap = await createImageBitmap(new ImageData(rgba as Uint8ClampedArray<ArrayBuffer>, t.w, t.h))
        return [{ type: 'colored', id: req.id, width: t.w, height: t.h, bitmap }, [bitmap]]
      }
      case 'fabric': {
        const f = fabricIn(m)
        const shadow = await greyBitmap(f.shadow, f.width, f.height)
        const light = await greyBitmap(f.light, f.width, f.height)
        return [{ type: 'fabric', id: req.id, width: f.width, height: f.height, shadow, light }, [shadow, light]]
      }
    }
  }
}
