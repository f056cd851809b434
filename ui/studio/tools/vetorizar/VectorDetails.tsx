// The export panel's details of the vector SVG: the edited or opened document's objects and colours,
// or the kept vector's paths, colours, file size and physical size, with the outdated note.
import { coloursOf, hiddenCount, isEdited, presentOf } from '../../../vector/editor_state'
import { sizeCm } from '../../export/formats'
import { state } from '../../store'
import { outdated } from './vectorise_run'
import { vectorExport, visibleObjects } from './vector_format'
import { fileSize } from './vector_texts'

export function VectorDetails() {
  const what = vectorExport(state.value)
  if (!what) return null
  if (what.kind === 'document') {
    const { doc } = what
    const hidden = hiddenCount(presentOf(doc))
    return (
      <p class="export-line">
        {isEdited(doc) ? 'Versão editada' : 'SVG aberto'}: {visibleObjects(doc)} objetos · {coloursOf(doc).length} cores
        {hidden > 0 && ` · ${hidden} ocultos ficam de fora`}
      </p>
    )
  }
  const { stats, physicalCm } = what.kept
  return (
    <>
      <p class="export-line">
        {stats.paths} caminhos · {stats.colors} cores · {fileSize(stats.bytes)}
        {physicalCm && ` · ${sizeCm(physicalCm.w, physicalCm.h)}`}
      </p>
      {outdated.value && <p class="export-note">A imagem ou os ajustes de Vetorizar mudaram depois deste vetor: vetorize de novo para atualizá-lo.</p>}
    </>
  )
}
