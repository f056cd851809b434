// The halftone panel's building blocks: a labelled slider with its value and end marks, a segmented
// choice, colour swatches and a card. They only display and report; the groups write the settings.
import type { ComponentChildren } from 'preact'
import { Slider as LabelledSlider } from '../../components/Slider'

/** The panel's slider: the studio's labelled slider in the halftone's style. */
export const Slider = (props: {
  label: string
  value: number
  min: number
  max: number
  step: number
  text: string
  ends?: readonly [string, string]
  onChange: (v: number) => void
}) => (
  <LabelledSlider
    class="ht-slider"
    label={props.label}
    min={props.min}
    max={props.max}
    step={props.step}
    value={props.value}
    shown={props.text}
    ends={props.ends}
    onSet={props.onChange}
  />
)

export function Choice<T extends string | number>(props: {
  legend: string
  value: T
  options: readonly Readonly<{ id: T; label: string }>[]
  onPick: (id: T) => void
}) {
  return (
    <fieldset class="ht-choice">
      <legend>{props.legend}</legend>
      <div class="segmented">
        {props.options.map((o) => (
          <button key={o.id} type="button" aria-pressed={props.value === o.id} onClick={() => props.onPick(o.id)}>
            {o.label}
          </button>
        ))}
      </div>
    </fieldset>
  )
}

export function Swatches(props: {
  legend: string
  value: string | null
  swatches: readonly Readonly<{ hex: string; label: string }>[]
  onPick: (hex: string) => void
  other?: string // the free colour picker's label
}) {
  return (
    <fieldset class="ht-swatches">
      <legend>{props.legend}</legend>
      <div class="ht-swatch-row">
        {props.swatches.map((w) => (
          <button
            key={w.label}
            type="button"
            class="ht-swatch"
            title={w.label}
            aria-label={w.label}
            aria-pressed={props.value === w.hex}
            style={{ background: w.hex }}
            onClick={() => props.onPick(w.hex)}
          />
        ))}
        {props.other && (
          <input type="color" class="ht-swatch-other" title={props.other} aria-label={props.other} value={props.value ?? '#000000'} onChange={(e) => props.onPick((e.currentTarget as HTMLInputElement).value)} />
        )}
      </div>
    </fieldset>
  )
}

export function Card(props: { title: string; children: ComponentChildren }) {
  return (
    <section class="ht-card">
      <h4>{props.title}</h4>
      {props.children}
    </section>
  )
}
