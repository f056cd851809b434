// A small canvas showing a raster (thumbnails in panels).
import { useEffect, useRef } from 'preact/hooks'
import type { RasterImage } from '../document/artwork'

/** Draws a raster scaled to fit a square of `size` CSS pixels. */
export function RasterCanvas(props: { raster: RasterImage; size: number; class?: string }) {
  const ref = useRef<HTMLCanvasElement>(null)
  useEffect(() => {
    const c = ref.current
    if (!c) return
    const { raster, size } = props
    const s = Math.min(1, size / Math.max(raster.width, raster.height))
    c.width = Math.max(1, Math.round(raster.width * s))
    c.height = Math.max(1, Math.round(raster.height * s))
    const src = new OffscreenCanvas(raster.width, raster.height)
    src.getContext('2d')!.putImageData(new ImageData(raster.data as Uint8ClampedArray<ArrayBuffer>, raster.width, raster.height), 0, 0)
    const ctx = c.getContext('2d')!
    ctx.imageSmoothingQuality = 'high'
    ctx.drawImage(src, 0, 0, c.width, c.height)
  }, [props.raster, props.size])
  return <canvas ref={ref} class={props.class} />
}
