import { versionListLabels } from '../document/versions'
import { activateVersion, state } from '../store'

export function VersionList() {
  const v = state.value.versions
  if (!v) return null
  const labels = versionListLabels(v.list)
  return (
    <section class="versions" aria-label="Imagem de trabalho">
      <h3>Imagem de trabalho</h3>
      <ul>
        {v.list.map((x, i) => (
          <li key={x.id}>
            <button class={x.id === v.active ? 'version active' : 'version'} onClick={() => activateVersion(x.id)}>
              <span class="version-label">{labels[i]}</span>
              <span class="version-detail">
                {x.ht.applied ? 'Imagem com retícula · PNG ou SVG' : i === 0 ? 'Imagem enviada · sem edições' : 'Imagem · PNG'}
                {x.id === v.active ? ' em uso' : ''}
              </span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  )
}
