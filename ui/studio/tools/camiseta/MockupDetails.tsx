// The export panel's line about the mockup PNG: its width, the shirt and the garment's badge.
import { useEffect } from 'preact/hooks'
import { state } from '../../store'
import { mockupPanelLine } from './mockup_texts'
import { mockupType, refreshShown, shirtOf, shown } from './mockup_state'

export function MockupDetails() {
  const hex = shirtOf(state.value)
  const type = mockupType.value
  useEffect(() => refreshShown(hex), [hex, type])
  return <p class="note">{mockupPanelLine(hex, shown.value.model.badge)}</p>
}
