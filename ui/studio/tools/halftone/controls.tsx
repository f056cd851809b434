// The halftone panel's building blocks: a labelled slider with its value and end marks, a segmented
// choice, colour swatches and a card. They only display and report; the groups write the settings.
import type { ComponentChildren } from 'preact'

export function Slider(props: {
  label: string
  value: number
  min: number
  max: number
  step: number
  text: string
  ends?: readonly [string, string]
  onChange: (v: number) => void
}) {
  return (
    <label class="ht-slider">
      <span class="ht-slider-head">
        <span>{props.label}</span>
        <output>{props.text}</output>
      </span>
      <input
        type="range"
        aria-label={props.label}
        aria-valuetext={props.text}
        min={props.min}
        max={props.max}
        step={props.step}
        value={props.value}
        onInput={(e) => props.onChange(Number((e.currentTarget as HTMLInputElement).value))}
      />
      {props.ends && (
        <span class="ht-slider-ends">
          <small>{props.ends[0]}</small>
          <small>{props.ends[1]}</small>
        </span>
      )}
    </label>
  )
}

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
