// "Versões da imagem…": the versions of the working image, with their thumbnails.
import { useEffect, useRef } from 'preact/hooks'
import { versionListLabels } from '../document/versions'
import { state } from '../store'
import { halftoneRecord } from '../tools/halftone_record'
import { recordOf } from '../tools/tool_record'
import { requestVersion, setVersionPanel } from '../workspace/shell'
import { versionThumb } from '../workspace/thumbnails'

/** The list of versions; choosing one asks first when the open tool has unapplied edits. */
export function VersionPanel() {
  const s = state.value
  const box = useRef<HTMLDivElement>(null)
  useEffect(() => {
    const away = (e: PointerEvent) => !box.current?.contains(e.target as Node) && setVersionPanel(false)
    const esc = (e: KeyboardEvent) => e.key === 'Escape' && setVersionPanel(false)
    document.addEventListener('pointerdown', away, true)
    document.addEventListener('keydown', esc)
    box.current?.querySelector<HTMLElement>('button')?.focus()
    return () => {
      document.removeEventListener('pointerdown', away, true)
      document.removeEventListener('keydown', esc)
    }
  }, [])
  const v = s.versions
  const img = s.image
  const labels = v ? versionListLabels(v.list.map((x) => x.records)) : []
  return (
    <div class="version-panel" ref={box} role="dialog" aria-label="Versões da imagem">
      <section>
        <h3>Imagem de trabalho</h3>
        <ul>
          {v &&
            img &&
            v.list.map((x, i) => {
              const thumb = versionThumb(img.key, x.id)
              const halftone = recordOf(x.records, halftoneRecord).applied
              return (
                <li key={x.id}>
                  <button class={x.id === v.active ? 'version active' : 'version'} onClick={() => requestVersion(x.id)}>
                    <span class="version-thumb checker">{thumb && <img src={thumb} alt="" />}</span>
                    <span class="version-text">
                      <span class="version-label">
                        {halftone && <span class="ht-mark" title="Halftone" />}
                        {labels[i]}
                      </span>
                      <span class="version-detail">
                        {halftone ? 'Imagem com retícula · PNG ou SVG' : i === 0 ? 'Imagem enviada · sem edições' : 'Imagem · PNG'}
                        {x.id === v.active ? ' em uso' : ''}
                      </span>
                    </span>
                  </button>
                </li>
              )
            })}
        </ul>
      </section>
    </div>
  )
}
