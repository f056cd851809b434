// The crop editor drawn over the image viewer: the draft with its white border, rule-of-thirds grid
// and eight handles. Dragging inside moves the draft, a handle moves its edges, the arrow keys step
// it; the darkening outside is painted on the viewer's canvas (crop_shade.ts).
import { useRef } from 'preact/hooks'
import type { CropFrame } from '../document/crop_frame'
import type { ViewerState } from '../viewer/view_math'
import { applyCropEdit, cancelCropEdit, setDraft } from './crop_actions'
import { CROP_HANDLES, dragHandle, keyDraft, moveDraft, screenToNormalised, type CropHandle } from './crop_math'
import { frameRect, type ImageRect } from './crop_shade'
import './crop.css'

export const DRAFT_LABEL = 'Área do recorte. Arraste para mover, use as alças para redimensionar, Enter aplica e Esc cancela.'

type Drag = { pointer: number; x: number; y: number; start: CropFrame; handle: CropHandle | null }

export function CropOverlay(props: { viewer: ViewerState; image: ImageRect; draft: CropFrame }) {
  const { viewer, image, draft } = props
  const drag = useRef<Drag | null>(null)
  const f = frameRect(draft, image)
  const s = viewer.scale
  const left = (f.x - viewer.view.cx) * s + viewer.viewport.w / 2
  const top = (f.y - viewer.view.cy) * s + viewer.viewport.h / 2

  const down = (handle: CropHandle | null) => (e: PointerEvent) => {
    if (e.button !== 0) return
    e.preventDefault()
    e.stopPropagation()
    ;(e.currentTarget as HTMLElement).setPointerCapture(e.pointerId)
    drag.current = { pointer: e.pointerId, x: e.clientX, y: e.clientY, start: draft, handle }
    if (!handle) (e.currentTarget as HTMLElement).focus({ preventScroll: true })
  }
  const move = (e: PointerEvent) => {
    const d = drag.current
    if (!d || d.pointer !== e.pointerId) return
    const { dx, dy } = screenToNormalised(e.clientX - d.x, e.clientY - d.y, s, image.w, image.h)
    setDraft(d.handle ? dragHandle(d.start, d.handle, dx, dy) : moveDraft(d.start, dx, dy))
  }
  const up = (e: PointerEvent) => {
    if (drag.current?.pointer === e.pointerId) drag.current = null
  }
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Enter' || e.key === 'Escape') {
      e.preventDefault()
      e.stopPropagation()
      return e.key === 'Enter' ? applyCropEdit() : cancelCropEdit()
    }
    const next = keyDraft(draft, e.key, { shift: e.shiftKey, alt: e.altKey })
    if (!next) return
    e.preventDefault()
    e.stopPropagation() // the viewer's own arrows pan
    setDraft(next)
  }
  return (
    <div class="crop-overlay">
      <div
        class="crop-draft"
        style={{ left: `${left}px`, top: `${top}px`, width: `${f.w * s}px`, height: `${f.h * s}px` }}
        tabIndex={0}
        role="group"
        aria-label={DRAFT_LABEL}
        onPointerDown={down(null)}
        onPointerMove={move}
        onPointerUp={up}
        onPointerCancel={up}
        onKeyDown={onKey}
        onWheel={(e) => {
          // The draft lies over the viewer: its wheel still zooms the image.
          e.preventDefault()
          const viewer = (e.currentTarget as HTMLElement).closest('.stage-view')?.querySelector('.zoom-viewer')
          viewer?.dispatchEvent(new WheelEvent('wheel', e))
        }}
      >
        <div class="crop-thirds" aria-hidden="true" />
        {CROP_HANDLES.map((h) => (
          // Moves and releases bubble to the draft, which follows the drag.
          <div key={h} class={`crop-handle crop-${h}`} data-handle={h} aria-hidden="true" onPointerDown={down(h)} />
        ))}
      </div>
    </div>
  )
}
