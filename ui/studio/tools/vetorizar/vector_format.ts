// The `svg-vector` export: the edited vector document when the editor holds an edited one for this
// image (or there is no vector result), else the vector as it came from the last run.
import { hiddenCount, coloursOf, isEdited, presentOf, serialise, type EditorState } from '../../../vector/editor_state'
import type { Studio } from '../../document/studio'
import { confirmedSpec } from '../../export/export_spec'
import { writeExport } from '../../export/export_writer'
import { NO_IMAGE_REASON } from '../../export/formats'
import type { ExportFormat } from '../tool'
import { recordOf } from '../tool_record'
import { vectorRecord } from '../vetorizar_record'
import { downloadName, downloadNotice } from '../vetor_editor/download'
import { editor, editorEngine } from '../vetor_editor/editor_store'
import { downloadedNotice, fileBase, vectorFileName } from './vector_texts'

export const NO_VECTOR_REASON = 'Gere o vetor na ferramenta Vetorizar.'

/** The editor's document when it belongs to the working image (an opened SVG or a vectorised result). */
function documentOf(s: Studio): EditorState | null {
  const e = editor.value
  if (!e || !s.image) return null
  const key = String(s.image.key)
  return e.source === `arquivo:${key}` || e.source.startsWith(`vetorizado:${key}:`) ? e : null
}

const svgFile = (text: string, name: string) => writeExport({ bytes: new Blob([text], { type: 'image/svg+xml' }), type: 'image/svg+xml', name })

export const vectorSvgFormat: ExportFormat = {
  id: 'svg-vector',
  label: () => 'SVG — arte vetorizada',
  description: () => 'A arte em caminhos editáveis (curvas e cores sólidas), gerada em Vetorizar.',
  runLabel: 'Baixar SVG vetorizado',
  runStatus: 'Gerando o SVG…',
  reason: (s) => (!s.image ? NO_IMAGE_REASON : recordOf(s.committed, vectorRecord) || documentOf(s) ? null : NO_VECTOR_REASON),
  spec: (s) => confirmedSpec(s),
  run: async (s) => {
    const kept = recordOf(s.committed, vectorRecord)
    const doc = documentOf(s)
    const base = fileBase(s.image?.name ?? '')
    if (doc && (isEdited(doc) || !kept)) {
      const present = presentOf(doc)
      const saved = await svgFile(serialise(editorEngine(), doc), downloadName(base, isEdited(doc)))
      if (saved.kind !== 'saved') return { kind: 'not-saved' }
      return { kind: 'saved', notice: downloadNotice(isEdited(doc), present.objects.count - hiddenCount(present), coloursOf(doc).length) }
    }
    if (!kept) return { kind: 'failed', message: NO_VECTOR_REASON }
    const saved = await svgFile(kept.svg, vectorFileName(s.image?.name ?? ''))
    return saved.kind === 'saved' ? { kind: 'saved', notice: downloadedNotice(kept.stats) } : { kind: 'not-saved' }
  },
}
