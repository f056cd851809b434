// The stage's views by kind. The shell registers the image and comparison views; the halftone,
// vector and mockup tools register theirs when they load. A view not registered shows the image.
// A view with a comparison of its own answers the header's "Comparar" and "Arte" itself.
import { signal } from '@preact/signals'
import type { ComponentType } from 'preact'
import type { StageView } from '../tools/tool'

export type StageViewProps = Readonly<{ active: boolean }>

/** A view's own comparison: whether it is shown, and the header's "Comparar" (true) or "Arte" (false). */
export type OwnComparison = Readonly<{ shown: () => boolean; show: (on: boolean) => void }>

const views = signal<Partial<Record<StageView, ComponentType<StageViewProps>>>>({})
const comparisons = signal<Partial<Record<StageView, OwnComparison>>>({})

export function registerStageView(kind: StageView, view: ComponentType<StageViewProps>, comparison?: OwnComparison): void {
  views.value = { ...views.value, [kind]: view }
  if (comparison) comparisons.value = { ...comparisons.value, [kind]: comparison }
}

export const ownComparison = (kind: StageView): OwnComparison | undefined => comparisons.value[kind]

export const hasStageView = (kind: StageView) => !!views.value[kind]

export function stageViewFor(kind: StageView): ComponentType<StageViewProps> | undefined {
  return views.value[kind] ?? views.value.image
}
