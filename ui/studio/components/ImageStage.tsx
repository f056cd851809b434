import { useEffect, useRef } from 'preact/hooks'
import type { WorkImage } from '../document/artwork'
import { state } from '../store'

const bitmaps = new WeakMap<WorkImage, Promise<ImageBitmap>>()

/** One decoded bitmap per working image, made once: redraws never touch the pixels again. */
function bitmapOf(img: WorkImage): Promise<ImageBitmap> {
  let b = bitmaps.get(img)
  if (!b) {
    const { width, height, data } = img.canvas
    b = createImageBitmap(new ImageData(data as Uint8ClampedArray<ArrayBuffer>, width, height))
    bitmaps.set(img, b)
  }
  return b
}

function checkerPattern(ctx: CanvasRenderingContext2D, dpr: number): CanvasPattern {
  const tile = new OffscreenCanvas(Math.round(16 * dpr), Math.round(16 * dpr))
  const t = tile.getContext('2d')!
  t.fillStyle = '#7d8590'
  t.fillRect(0, 0, tile.width, tile.height)
  t.fillStyle = '#9aa1ab'
  const h = tile.width / 2
  t.fillRect(0, 0, h, h)
  t.fillRect(h, h, h, h)
  return ctx.createPattern(tile, 'repeat')!
}

/** The artwork fitted in the stage on a transparency checkerboard. */
export function ImageStage() {
  const img = state.value.image!
  const ref = useRef<HTMLCanvasElement>(null)
  useEffect(() => {
    const canvas = ref.current!
    let cancelled = false
    const draw = async () => {
      const bitmap = await bitmapOf(img)
      if (cancelled) return
      const dpr = window.devicePixelRatio || 1
      const { clientWidth: w, clientHeight: h } = canvas
      canvas.width = Math.max(1, Math.round(w * dpr))
      canvas.height = Math.max(1, Math.round(h * dpr))
      const ctx = canvas.getContext('2d')!
      const s = Math.min((canvas.width * 0.92) / bitmap.width, (canvas.height * 0.92) / bitmap.height)
      const dw = bitmap.width * s
      const dh = bitmap.height * s
      const x = (canvas.width - dw) / 2
      const y = (canvas.height - dh) / 2
      ctx.clearRect(0, 0, canvas.width, canvas.height)
      ctx.fillStyle = checkerPattern(ctx, dpr)
      ctx.fillRect(x, y, dw, dh)
      ctx.imageSmoothingQuality = 'high'
      ctx.drawImage(bitmap, x, y, dw, dh)
    }
    void draw()
    const ro = new ResizeObserver(() => void draw())
    ro.observe(canvas)
    return () => {
      cancelled = true
      ro.disconnect()
    }
  }, [img])
  return <canvas ref={ref} class="image-stage" aria-label={img.name} />
}
