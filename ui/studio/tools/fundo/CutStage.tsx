// The stage of "Remover fundo": the removal's result (or the original, the two side by side, the
// original beside the enhanced picture, the grey mask, the result over the shirt colour) on the chosen preview background, the drafts' magenta
// highlight on top in every view, the eyedropper and the brush (painted live) under the pointer,
// and the stage toolbar (undo, redo, restore original).
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks'
import { isEmptyRecipe } from '../../../cutout/recipe'
import type { RasterImage } from '../../document/artwork'
import { state } from '../../store'
import { checker } from '../../components/ImageView'
import type { StageViewProps } from '../../viewer/stage_views'
import type { DrawInfo, Point, PointerTool, ViewerApi, ViewerState } from '../../viewer/view_math'
import { ZoomViewer } from '../../viewer/ZoomViewer'
import { redoLabel, undoLabel } from './cut_history'
import { beginStroke, cutEnhanced, cutPreview, cutRendered, cutState, endStroke, extendStroke, liveCanvasOf, pickAt, redo, restoreOriginal, stroking, undo } from './cut_tool'
import { CUT_BACKGROUNDS, CUT_VIEWS, cutBackground, cutView, ENHANCED_VIEW, setCutBackground, setCutView, type CutView } from './cut_view'
import { useCutSync } from './FundoPanel'
import { haloTiles, liveRepaints } from './live_brush'
import type { LiveCanvas } from './live_canvas'
import './fundo.css'

const WORLD_HEIGHT_ROOM = 1.14
const MAGENTA = [236, 32, 160, 150]

async function bitmapOf(r: RasterImage): Promise<ImageBitmap> {
  return createImageBitmap(new ImageData(r.data as Uint8ClampedArray<ArrayBuffer>, r.width, r.height))
}

function useBitmap(make: (() => Promise<ImageBitmap>) | null, deps: unknown[]): ImageBitmap | null {
  const [bitmap, setBitmap] = useState<ImageBitmap | null>(null)
  useEffect(() => {
    if (!make) return void setBitmap(null)
    let live = true
    void make().then((b) => (live ? setBitmap(b) : b.close()))
    return () => {
      live = false
    }
  }, deps)
  return bitmap
}

/** The drafts' mask as the magenta highlight. */
function highlight(mask: Uint8Array, width: number, height: number): Promise<ImageBitmap> {
  const px = new Uint8ClampedArray(width * height * 4)
  for (let i = 0; i < mask.length; i++) if (mask[i]) px.set(MAGENTA, i * 4)
  return bitmapOf({ width, height, data: px })
}

export function CutStage(props: StageViewProps) {
  useCutSync()
  const s = state.value
  const img = s.image!
  const t = cutState.value
  const result = cutRendered.value
  const preview = cutPreview.value
  const shown = result && result.key === img.key ? result : null
  // the result being painted on by the brush is shown from the brush's own canvas
  const liveCanvas = liveCanvasOf(shown?.raster)
  const resultBitmap = useBitmap(shown && !liveCanvas ? () => bitmapOf(shown.raster) : null, [shown?.raster, !liveCanvas])
  const repaints = liveRepaints.value
  const painting = stroking.value
  const originalBitmap = useBitmap(() => bitmapOf(img.canvas), [img])
  const enhanced = cutEnhanced.value
  const enhancedBitmap = useBitmap(enhanced && enhanced.key === img.key ? () => bitmapOf(enhanced.raster) : null, [enhanced])
  const previewBitmap = useBitmap(preview && preview.key === img.key ? () => highlight(preview.mask, preview.width, preview.height) : null, [preview])
  const [split, setSplit] = useState(0.5)
  const [hover, setHover] = useState<Point | null>(null)
  const widthCm = s.cfg.widthCm
  const imageH = widthCm * img.aspect
  const world = useMemo(() => ({ w: widthCm, h: imageH * WORLD_HEIGHT_ROOM }), [widthCm, imageH])
  const top = (world.h - imageH) / 2
  const v = cutView.value
  const bg = v === 'shirt' ? s.cfg.shirtColor : cutBackground.value
  const after = liveCanvas ?? resultBitmap ?? originalBitmap
  const version = shown?.version ?? 0

  const draw = useCallback(
    (ctx: CanvasRenderingContext2D, info: DrawInfo) => {
      const place = (c: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D, b: CanvasImageSource | LiveCanvas, x: number, y: number, w: number, h: number) =>
        'changed' in b ? b.draw(c, x, y, w, h, painting) : c.drawImage(b, x, y, w, h)
      const paint = (b: CanvasImageSource | LiveCanvas | null, mask = false) => {
        if (!b) return
        if (!mask) return void place(ctx, b, 0, top, widthCm, imageH)
        // The grey mask: white where the result keeps the picture, black where it removed it.
        const off = new OffscreenCanvas(img.canvas.width, img.canvas.height)
        const o = off.getContext('2d')!
        place(o, b, 0, 0, off.width, off.height)
        o.globalCompositeOperation = 'source-in'
        o.fillStyle = '#ffffff'
        o.fillRect(0, 0, off.width, off.height)
        ctx.fillStyle = '#000000'
        ctx.fillRect(0, top, widthCm, imageH)
        ctx.drawImage(off, 0, top, widthCm, imageH)
      }
      const ground = () => {
        if (bg === 'checker') {
          const m = ctx.getTransform()
          ctx.save()
          ctx.setTransform(1, 0, 0, 1, 0, 0)
          ctx.fillStyle = checker(ctx, info.ratio)
          ctx.fillRect(m.e, m.d * top + m.f, m.a * widthCm, m.d * imageH)
          ctx.restore()
        } else {
          ctx.fillStyle = bg
          ctx.fillRect(0, top, widthCm, imageH)
        }
      }
      ctx.imageSmoothingEnabled = true
      // a quick filter while a stroke follows the pointer (the desktop web view's best one is slow)
      ctx.imageSmoothingQuality = info.interacting || painting ? 'low' : 'high'
      ground()
      if (v === 'compare' || v === 'enhanced') {
        for (const [x0, x1, b] of [
          [0, split * widthCm, originalBitmap],
          [split * widthCm, widthCm, v === 'enhanced' ? (enhancedBitmap ?? originalBitmap) : after],
        ] as const) {
          ctx.save()
          ctx.beginPath()
          ctx.rect(x0, top, x1 - x0, imageH)
          ctx.clip()
          paint(b)
          ctx.restore()
        }
      } else if (v === 'original') paint(originalBitmap)
      else paint(after, v === 'mask')
      if (previewBitmap) ctx.drawImage(previewBitmap, 0, top, widthCm, imageH)
    },
    [after, originalBitmap, enhancedBitmap, previewBitmap, repaints, painting, v, bg, split, top, widthCm, imageH, img],
  )

  const toNorm = (p: Point) => ({ x: p.x / widthCm, y: (p.y - top) / imageH })
  const pointer: PointerTool | undefined =
    t.tool === 'pick' || t.tool === 'wand'
      ? { cursor: 'crosshair', down: (p) => { const n = toNorm(p); pickAt(n.x, n.y, t.tool as 'pick' | 'wand') }, move: () => {}, up: () => {} }
      : t.tool === 'brush'
        ? {
            cursor: 'none',
            down: (p) => { const n = toNorm(p); beginStroke(n.x, n.y) },
            move: (p) => { const n = toNorm(p); extendStroke(n.x, n.y); setHover(p) },
            up: () => endStroke(),
            hover: setHover,
          }
        : undefined
  const api = useRef<ViewerApi | null>(null)
  const ring = (st: ViewerState) => {
    if (t.tool !== 'brush' || !hover) return null
    const d = Math.max(4, t.brush.size * Math.max(widthCm, imageH) * st.scale)
    const x = (hover.x - st.view.cx) * st.scale + st.viewport.w / 2
    const y = (hover.y - st.view.cy) * st.scale + st.viewport.h / 2
    return <div class="fundo-brush-ring" style={{ left: `${x - d / 2}px`, top: `${y - d / 2}px`, width: `${d}px`, height: `${d}px` }} />
  }
  const contentKey = `${img.key}|${shown?.version ?? 0}|${resultBitmap ? 1 : 0}|${originalBitmap ? 1 : 0}|${previewBitmap ? 1 : 0}|${enhancedBitmap ? 1 : 0}|${v}|${bg}|${split}|${repaints}|${painting ? 1 : 0}|${liveCanvas ? 1 : 0}`
  return (
    <div class="fundo-stage" data-version={version} data-width={shown?.raster.width ?? 0} data-live={liveCanvas ? 1 : 0} data-halo={haloTiles.value}>
      <StageBar />
      <ZoomViewer
        world={world}
        draw={draw}
        contentKey={contentKey}
        maxScale={(img.canvas.width / widthCm) * 8}
        looseBounds
        active={props.active}
        description={img.name}
        scaleBar
        tool={pointer}
        compare={v === 'compare' || v === 'enhanced' ? { split, onSplit: setSplit, labels: ['Original', v === 'enhanced' ? 'Melhorada' : 'Resultado'] } : undefined}
        overlay={ring}
        apiRef={(a) => (api.current = a)}
        resetKey={String(img.key)}
      />
    </div>
  )
}

function StageBar() {
  const t = cutState.value
  const undoing = undoLabel(t.history)
  const redoing = redoLabel(t.history)
  return (
    <div class="fundo-stagebar">
      <button disabled={!undoing} title={undoing ? `Desfazer: ${undoing}` : 'Nada para desfazer'} onClick={undo}>
        Desfazer
      </button>
      <button disabled={!redoing} title={redoing ? `Refazer: ${redoing}` : 'Nada para refazer'} onClick={redo}>
        Refazer
      </button>
      <button
        disabled={isEmptyRecipe(t.recipe)}
        title="Volta à imagem original, sem nenhuma remoção de fundo (dá para desfazer)"
        onClick={restoreOriginal}
      >
        Restaurar original
      </button>
      <select aria-label="Visualização" value={cutView.value} onChange={(e) => setCutView((e.target as HTMLSelectElement).value as CutView)}>
        {(cutView.value === 'enhanced' ? [...CUT_VIEWS, ENHANCED_VIEW] : CUT_VIEWS).map((c) => (
          <option key={c.id} value={c.id}>
            {c.label}
          </option>
        ))}
      </select>
      <select aria-label="Fundo da prévia" value={CUT_BACKGROUNDS.some((b) => b.id === cutBackground.value) ? cutBackground.value : 'custom'} onChange={(e) => {
        const id = (e.target as HTMLSelectElement).value
        setCutBackground(id === 'custom' ? '#2f9e6b' : id)
      }}>
        {CUT_BACKGROUNDS.map((b) => (
          <option key={b.id} value={b.id}>
            {b.label}
          </option>
        ))}
        <option value="custom">Cor do fundo de conferência</option>
      </select>
      {!CUT_BACKGROUNDS.some((b) => b.id === cutBackground.value) && (
        <input type="color" title="Cor do fundo de conferência" value={cutBackground.value} onInput={(e) => setCutBackground((e.target as HTMLInputElement).value)} />
      )}
    </div>
  )
}
