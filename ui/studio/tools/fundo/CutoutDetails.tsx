// The export panel's details of the background-free PNG: the native size of the file's region.
import { normalizeFrame } from '../../document/crop_frame'
import { committedFrame } from '../../document/crop_edits'
import { state } from '../../store'
import { cutoutDetails, cutoutNativeSize } from './cutout_format'

export function CutoutDetails() {
  const s = state.value
  if (!s.image) return null
  const frame = normalizeFrame(committedFrame(s))
  const { w, h } = cutoutNativeSize(s.image, frame)
  return <p class="export-line">{cutoutDetails(w, h, !!frame)}</p>
}
