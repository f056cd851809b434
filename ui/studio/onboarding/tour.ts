// The tutorial and the first-visit tips on the interface thread: the invitation on the first start,
// the running step, the tool it opens, and which tool's tip stands at the top of its panel. One owner
// of that state: this module.
import { effect, signal } from '@preact/signals'
import { cropEditorOpen } from '../document/crop_edits'
import { state, toolPending } from '../store'
import type { ToolId } from '../tools/tool_record'
import { selectTool } from '../workspace/shell'
import { FIRST_VISIT_TIPS, TOUR_STEPS } from './tour_steps'
import { invitationDue, parseTipsShown, parseTourRecord, TIPS_KEY, TOUR_KEY, tourRecord, type TourStatus } from './tour_records'

/** The running step's index, or null while the tutorial is closed. */
export const tourStep = signal<number | null>(null)
export const invitationOpen = signal(false)
/** The tool whose first-visit tip is shown, or null. */
export const tipShown = signal<ToolId | null>(null)

let returnTo: ToolId | null = null

function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function write(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value))
  } catch {}
}

const record = (status: TourStatus) => write(TOUR_KEY, tourRecord(status, new Date()))

/** A step opens its tool only when that loses nothing: no crop being edited, no pending edits. */
function openTool(id: ToolId): void {
  const s = state.peek()
  if (s.stage === id || cropEditorOpen(s) || toolPending.peek()) return
  selectTool(id)
}

function go(i: number): void {
  tourStep.value = i
  const tool = TOUR_STEPS[i].tool
  if (tool) openTool(tool)
}

export function startTour(): void {
  invitationOpen.value = false
  tipShown.value = null
  returnTo = state.peek().stage
  go(0)
}

export function skipInvitation(): void {
  invitationOpen.value = false
  record('skipped')
}

export function nextStep(): void {
  const i = tourStep.peek()
  if (i === null) return
  if (i + 1 < TOUR_STEPS.length) go(i + 1)
  else closeTour('completed')
}

export function previousStep(): void {
  const i = tourStep.peek()
  if (i !== null && i > 0) go(i - 1)
}

/** Closes the tutorial, records how, and returns to the tool that was open when it started. */
export function closeTour(status: 'completed' | 'skipped'): void {
  if (tourStep.peek() === null) return
  tourStep.value = null
  record(status)
  if (returnTo) openTool(returnTo)
  returnTo = null
}

/** Starts the onboarding: the invitation on the first start, the tips as tools are opened. Returns
 *  the dispose. */
export function watchOnboarding(): () => void {
  if (invitationDue(parseTourRecord(read(TOUR_KEY)))) {
    record('seen')
    invitationOpen.value = true
  }
  let last: ToolId | null = null
  return effect(() => {
    const s = state.value
    if (s.stage === last) return
    last = s.stage
    tipShown.value = null
    if (!s.image || tourStep.peek() !== null || !FIRST_VISIT_TIPS[s.stage]) return
    const shown = parseTipsShown(read(TIPS_KEY))
    if (shown.includes(s.stage)) return
    write(TIPS_KEY, [...shown, s.stage])
    tipShown.value = s.stage
  })
}
