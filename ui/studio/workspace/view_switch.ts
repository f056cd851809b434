// The viewer header's switch "Arte" / "Mockup" / "Comparar": an override of the open tool's natural
// view. Tools with their own compare view (removal, halftone) take "Comparar" and "Arte" themselves.
import type { StageView } from '../tools/tool'

export type SwitchChoice = 'arte' | 'mockup' | 'comparar'
export const SWITCH_LABELS: Readonly<Record<SwitchChoice, string>> = { arte: 'Arte', mockup: 'Mockup', comparar: 'Comparar' }

export function choiceView(natural: StageView, choice: SwitchChoice): StageView {
  switch (choice) {
    case 'mockup':
      return 'mockup'
    case 'comparar':
      return 'compare'
    case 'arte':
      return natural === 'mockup' ? 'halftone' : natural === 'compare' ? 'image' : natural
  }
}

/** The override after a choice: null when the choice is the tool's natural view. */
export function overrideFor(natural: StageView, choice: SwitchChoice): StageView | null {
  const v = choiceView(natural, choice)
  return v === natural ? null : v
}

/** The view on screen. The override is ignored while the crop editor is open. */
export function shownView(natural: StageView, override: StageView | null, cropEditing = false): StageView {
  return override && !cropEditing ? override : natural
}

/** Which button of the switch is pressed for the view on screen. */
export function switchChoiceOf(view: StageView): SwitchChoice {
  return view === 'mockup' ? 'mockup' : view === 'compare' ? 'comparar' : 'arte'
}
