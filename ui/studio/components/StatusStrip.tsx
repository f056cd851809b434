// The strip above the action bar.
import { state } from '../store'
import { Stats } from './Stats'

/** Warnings and, on narrow windows, the artwork's statistics. */
export function StatusStrip() {
  if (!state.value.image) return null
  return (
    <div class="status-strip">
      <Stats class="stats-narrow" />
    </div>
  )
}
