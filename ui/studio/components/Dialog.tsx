// The modal question every dialog of the studio is built on.
import type { ComponentChildren } from 'preact'
import { useEffect, useRef } from 'preact/hooks'
import { takeEscape } from './escape_stack'

export type DialogButton = { label: string; onClick: () => void; destructive?: boolean; disabled?: boolean; title?: string }

/** A modal question. The first button takes the focus and answers Escape (unless `onEscape` is
 *  given); focus returns on close. */
export function Dialog(props: { title: string; children: ComponentChildren; buttons: DialogButton[]; onEscape?: () => void }) {
  const first = useRef<HTMLButtonElement>(null)
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null
    first.current?.focus()
    const release = takeEscape(() => (props.onEscape ?? props.buttons[0].onClick)())
    return () => {
      release()
      before?.focus()
    }
  }, [])
  return (
    <div class="dialog-backdrop">
      <div class="dialog" role="dialog" aria-modal="true" aria-labelledby="dialog-title">
        <h2 id="dialog-title">{props.title}</h2>
        <div class="dialog-text">{props.children}</div>
        <div class="dialog-buttons">
          {props.buttons.map((b, i) => (
            <button
              ref={i === 0 ? first : undefined}
              class={b.destructive ? 'destructive' : i === props.buttons.length - 1 ? 'primary' : ''}
              disabled={b.disabled}
              title={b.title}
              onClick={b.onClick}
            >
              {b.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  )
}
