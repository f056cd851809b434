import { useEffect, useRef } from 'preact/hooks'
import { versionListLabels } from '../document/versions'
import { state } from '../store'
import { vectorSummary } from '../workspace/vector_summary'
import { requestVersion, selectTool, setVersionPanel } from '../workspace/shell'
import { versionThumb } from '../workspace/thumbnails'

/** "Versões da imagem…": the versions of the working image, and the vector results beside them. */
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
  const labels = v ? versionListLabels(v.list) : []
  const vec = vectorSummary.value
  const openVector = () => {
    setVersionPanel(false)
    selectTool('vetorizar')
  }
  return (
    <div class="version-panel" ref={box} role="dialog" aria-label="Versões da imagem">
      <section>
        <h3>Imagem de trabalho</h3>
        <ul>
          {v &&
            img &&
            v.list.map((x, i) => {
              const thumb = versionThumb(img.key, x.id)
              return (
                <li key={x.id}>
                  <button class={x.id === v.active ? 'version active' : 'version'} onClick={() => requestVersion(x.id)}>
                    <span class="version-thumb checker">{thumb && <img src={thumb} alt="" />}</span>
                    <span class="version-text">
                      <span class="version-label">
                        {x.ht.applied && <span class="ht-mark" title="Halftone" />}
                        {labels[i]}
                      </span>
                      <span class="version-detail">
                        {x.ht.applied ? 'Imagem com retícula · PNG ou SVG' : i === 0 ? 'Imagem enviada · sem edições' : 'Imagem · PNG'}
                        {x.id === v.active ? ' em uso' : ''}
                      </span>
                    </span>
                  </button>
                </li>
              )
            })}
        </ul>
      </section>
      {(vec.result || vec.edited) && (
        <section>
          <h3>Vetor (SVG)</h3>
          <p class="note">Outro tipo de arquivo: abre em Vetorizar e Editar vetor; não vira a imagem das outras ferramentas.</p>
          <ul>
            {vec.result && (
              <li class="vector-row">
                <span class="version-text">
                  <span class="version-label">Vetorizada</span>
                  <span class="version-detail">SVG · {vec.result.paths} caminhos</span>
                </span>
                <button onClick={openVector}>Ver</button>
              </li>
            )}
            {vec.edited && (
              <li class="vector-row">
                <span class="version-text">
                  <span class="version-label">{vec.edited.opened ? 'SVG aberto' : 'Vetor editado'}</span>
                  <span class="version-detail">SVG · {vec.edited.objects} objetos</span>
                </span>
                <button onClick={openVector}>Editar</button>
              </li>
            )}
          </ul>
        </section>
      )}
    </div>
  )
}
