// A labelled range control of a tool panel: the label with the value as shown, the slider and an
// optional help line. The tool's own class places and styles it.
export type SliderProps = Readonly<{
  class: string
  label: string
  min: number
  max: number
  step: number
  value: number
  shown: string
  help?: string
  onSet: (v: number) => void
}>

export function Slider(props: SliderProps) {
  return (
    <label class={props.class}>
      <span>
        {props.label} <output>{props.shown}</output>
      </span>
      <input
        type="range"
        aria-label={props.label}
        min={props.min}
        max={props.max}
        step={props.step}
        value={props.value}
        onInput={(e) => props.onSet(Number((e.target as HTMLInputElement).value))}
      />
      {props.help && <small>{props.help}</small>}
    </label>
  )
}
