// The `svg-vector` export: the edited vector document when the editor holds an edited one for this
// image (or there is no vector result), else the vector as it came from the last run.
import { hiddenCount, coloursOf, isEdited, presentOf, serialise, type EditorState } from '../../../vector/editor_state'
import type { Studio } from '../../document/studio'
import { confirmedSpec } from '../../export/export_spec'
import { writeExport } from '../../export/export_writer'
import { NO_IMAGE_REASON } from '../../export/formats'
import type { ExportFormat } from '../tool'
import { recordOf } from '../tool_record'
import { vectorRecord, type VectorResult } from '../vetorizar_record'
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

/** What the export writes: the editor's document when it was edited (or no vector result exists),
 *  else the kept vector. */
export function vectorExport(s: Studio): { kind: 'document'; doc: EditorState } | { kind: 'result'; kept: VectorResult } | null {
  const kept = recordOf(s.committed, vectorRecord)
  const doc = documentOf(s)
  if (doc && (isEdited(doc) || !kept)) return { kind: 'document', doc }
  return kept ? { kind: 'result', kept } : null
}

export function visibleObjects(doc: EditorState): number {
  const present = presentOf(doc)
  return present.objects.count - hiddenCount(present)
}

const svgFile = (text: string, name: string) => writeExport({ bytes: new Blob([text], { type: 'image/svg+xml' }), type: 'image/svg+xml', name })

export const vectorSvgFormat: ExportFormat = {
  id: 'svg-vector',
  label: () => 'SVG — arte vetorizada',
  description: () => 'A arte em caminhos editáveis (curvas e cores sólidas), gerada em Vetorizar.',
  runLabel: 'Baixar SVG vetorizado',
  runStatus: 'Gerando o SVG…',
  reason: (s) => (!s.image ? NO_IMAGE_REASON : vectorExport(s) ? null : NO_VECTOR_REASON),
  spec: (s) => confirmedSpec(s),
  run: async (s) => {
    const what = vectorExport(s)
    const base = fileBase(s.image?.name ?? '')
    if (!what) return { kind: 'failed', message: NO_VECTOR_REASON }
    if (what.kind === 'document') {
      const { doc } = what
      const saved = await svgFile(serialise(editorEngine(), doc), downloadName(base, isEdited(doc)))
      return saved.kind === 'saved' ? { kind: 'saved', notice: downloadNotice(isEdited(doc), visibleObjects(doc), coloursOf(doc).length) } : { kind: 'not-saved' }
    }
    const saved = await svgFile(what.kept.svg, vectorFileName(s.image?.name ?? ''))
    return saved.kind === 'saved' ? { kind: 'saved', notice: downloadedNotice(what.kept.stats) } : { kind: 'not-saved' }
  },
}
