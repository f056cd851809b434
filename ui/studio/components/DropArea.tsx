// A region that takes a dropped file.
import type { ComponentChildren } from 'preact'
import { useState } from 'preact/hooks'
import { droppedFile } from './FilePicker'

/** A region that takes a dropped file and is highlighted while one is dragged over it. */
export function DropArea(props: { onFile: (f: File) => void; class?: string; children: ComponentChildren }) {
  const [over, setOver] = useState(false)
  return (
    <div
      class={`${props.class ?? ''} drop-area${over ? ' drag-over' : ''}`}
      onDragOver={(e) => {
        e.preventDefault()
        setOver(true)
      }}
      onDragLeave={() => setOver(false)}
      onDrop={(e) => {
        e.preventDefault()
        setOver(false)
        const f = droppedFile(e)
        if (f) props.onFile(f)
      }}
    >
      {props.children}
    </div>
  )
}
