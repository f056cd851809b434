// The `png-cutout` export "PNG — imagem sem fundo": when it is offered, its texts and file name. The
// run (cutout_export.ts) is reached through `import()`: it reads the current image, which the store
// owns, and the store reads this definition.
import { isEmptyRecipe } from '../../../cutout/recipe'
import type { WorkImage } from '../../document/artwork'
import { croppedNativeSize, type CropFrame } from '../../document/crop_frame'
import type { Studio } from '../../document/studio'
import { draftSpec } from '../../export/export_spec'
import { NO_IMAGE_REASON } from '../../export/formats'
import type { ExportFormat } from '../tool'
import { recordOf } from '../tool_record'
import { cutRecord } from '../fundo_record'
import { automaticBusy, cutState } from './cut_tool'
import { savedWord } from '../../export/saved_word'

export const NO_CUT_REASON = 'Remova o fundo em Remover fundo.'
export const NO_RECIPE_TEXT = 'A versão aplicada não tem fundo removido: aplique a remoção para baixar o PNG sem fundo.'
export const REREAD_FAILED = ' — não foi possível reabrir o arquivo em alta resolução; usei a imagem da prévia'

/** Available with an applied non-empty cut, or with the tool open on a live, undeclined, non-empty recipe. */
export function cutoutReason(s: Studio): string | null {
  if (!s.image) return NO_IMAGE_REASON
  const c = recordOf(s.committed, cutRecord)
  if (c.applied && !isEmptyRecipe(c.recipe)) return null
  const t = cutState.value
  const live = s.stage === cutRecord.tool && t.key === s.image.key && !isEmptyRecipe(t.recipe) && !t.declined && !automaticBusy.value
  return live ? null : NO_CUT_REASON
}

/** The file name: the image name without extension, runs of other characters than letters, digits,
 *  "_" and "-" made "-", trimmed of "-" ("imagem" when empty), then "-sem-fundo.png". */
export function cutoutFileName(name: string): string {
  const base = name
    .replace(/\.[^.]*$/, '')
    .replace(/[^\p{L}\p{N}_-]+/gu, '-')
    .replace(/^-+|-+$/g, '')
  return `${base || 'imagem'}-sem-fundo.png`
}

export const cutoutDetails = (w: number, h: number, cropped: boolean) =>
  `${w} × ${h} px (resolução do arquivo${cropped ? ', só a região recortada' : ''}) · fundo transparente · sem halftone`

export const cutoutDoneNotice = (w: number, h: number, cropped: boolean, note: string) =>
  `PNG sem fundo ${savedWord()}${cropped ? ' (só a região recortada)' : ''}: ${w} × ${h} px, com transparência real (sem cor de fundo gravada)${note}.`

export const cutoutFailed = (reason: string) => `Não foi possível gerar o PNG sem fundo: ${reason}. Tente uma imagem menor.`

/** The native size of the export's region. */
export const cutoutNativeSize = (image: WorkImage, frame: CropFrame | null) => croppedNativeSize(frame, image.native)

export const cutoutPngFormat: ExportFormat = {
  id: 'png-cutout',
  label: () => 'PNG — imagem sem fundo',
  description: () => 'A imagem com o fundo removido, na resolução do arquivo original (sem halftone).',
  runLabel: 'Baixar PNG sem fundo',
  runStatus: 'Gerando o PNG sem fundo…',
  reason: cutoutReason,
  spec: draftSpec,
  run: async (s, spec) => (await import('./cutout_export')).exportCutoutPng(s, spec),
}
