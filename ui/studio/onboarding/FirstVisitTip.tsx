// The tip at the top of a tool's panel the first time that tool is ever opened.
import { tipShown } from './tour'
import { FIRST_VISIT_TIPS } from './tour_steps'
import './onboarding.css'

export function FirstVisitTip() {
  const id = tipShown.value
  const text = id ? FIRST_VISIT_TIPS[id] : undefined
  if (!text) return null
  return (
    <div class="first-visit-tip" role="note">
      <p>{text}</p>
      <button class="ghost" title="Fechar dica" aria-label="Fechar dica" onClick={() => (tipShown.value = null)}>
        ×
      </button>
    </div>
  )
}
