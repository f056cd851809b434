// A labelled range control of a tool panel: the label with the value as shown, the slider, optional
// marks under its two ends and an optional help line. The tool's own class places and styles it.
export type SliderProps = Readonly<{
  class: string
  label: string
  min: number
  max: number
  step: number
  value: number
  shown: string
  ends?: readonly [string, string]
  help?: string
  onSet: (v: number) => void
}>

export function Slider(props: SliderProps) {
  return (
    <label class={props.class}>
      <span class="slider-head">
        <span>{props.label}</span> <output>{props.shown}</output>
      </span>
      <input
        type="range"
        aria-label={props.label}
        aria-valuetext={props.shown}
        min={props.min}
        max={props.max}
        step={props.step}
        value={props.value}
        onInput={(e) => props.onSet(Number((e.target as HTMLInputElement).value))}
      />
      {props.ends && (
        <span class="slider-ends">
          <small>{props.ends[0]}</small>
          <small>{props.ends[1]}</small>
        </span>
      )}
      {props.help && <small>{props.help}</small>}
    </label>
  )
}
