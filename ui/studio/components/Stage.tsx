// The stage: the view of the open tool inside the viewer.
import { state } from '../store'
import { registerStageView, stageViewFor, type StageViewProps } from '../viewer/stage_views'
import { currentTool, viewOverride } from '../workspace/shell'
import { shownView } from '../workspace/view_switch'
import { HalftoneView } from '../viewer/HalftoneView'
import { halftoneView } from '../viewer/halftone_backgrounds'
import { EmptyViewer } from './EmptyViewer'
import { ImageView } from './ImageView'

registerStageView('image', ImageView)
registerStageView('compare', (p: StageViewProps) => <ImageView active={p.active} compare />)
// The header's "Comparar" shows the halftone's own "Comparação"; "Arte" goes back to "Resultado".
registerStageView('halftone', HalftoneView, {
  shown: () => halftoneView.value === 'comparacao',
  show: (on) => void (halftoneView.value = on ? 'comparacao' : 'resultado'),
})

/** The stage: the empty viewer without an image, else the view of the open tool (or the override). */
export function Stage() {
  const s = state.value
  if (!s.image) {
    return (
      <div class="stage">
        <EmptyViewer />
      </div>
    )
  }
  const view = shownView(currentTool.value.naturalView, viewOverride.value, s.cropDraft !== null)
  const Shown = stageViewFor(view)!
  const Image = stageViewFor('image')!
  return (
    <div class="stage">
      {/* The image viewer stays mounted (keeping its zoom) while another view is on screen. */}
      <div class="stage-view" hidden={Shown !== Image}>
        <Image active={Shown === Image} />
      </div>
      {Shown !== Image && (
        <div class="stage-view">
          <Shown active />
        </div>
      )}
    </div>
  )
}
