// The stage's views by kind. The shell registers the image and comparison views; the halftone,
// vector and mockup tools register theirs when they load. A view not registered shows the image.
import { signal } from '@preact/signals'
import type { ComponentType } from 'preact'
import type { StageView } from '../tools/tool'

export type StageViewProps = Readonly<{ active: boolean }>

const views = signal<Partial<Record<StageView, ComponentType<StageViewProps>>>>({})

export function registerStageView(kind: StageView, view: ComponentType<StageViewProps>): void {
  views.value = { ...views.value, [kind]: view }
}

export const hasStageView = (kind: StageView) => !!views.value[kind]

export function stageViewFor(kind: StageView): ComponentType<StageViewProps> | undefined {
  return views.value[kind] ?? views.value.image
}
