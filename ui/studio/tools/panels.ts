// The components of the tools, by tool id (and the export panel's details, by format id): the only
// place where the studio's frame reaches a tool's panel. Tools not listed have no panel yet.
import type { ComponentType } from 'preact'
import { ImagePanel } from '../components/ImagePanel'
import { CropButtons, CropPanel } from '../crop/CropPanel'
import { PngDetails, SvgDetails } from '../export/format_details'
import { CutoutDetails } from './fundo/CutoutDetails'
import { CutStage } from './fundo/CutStage'
import { comparing, showComparison } from './fundo/cut_view'
import { cutUnapplied } from './fundo/cut_unapplied'
import { registerUnapplied } from '../document/unapplied_work'
import { FundoPanel } from './fundo/FundoPanel'
import { HalftonePanel } from './halftone/HalftonePanel'
import type { ToolId } from './tool_record'
import { registerStageView } from '../viewer/stage_views'
import { VectorEditCanvas } from './vetor_editor/VectorEditCanvas'
import { VectorDetails } from './vetorizar/VectorDetails'
import { CamisetaPanel } from './camiseta/CamisetaPanel'
import { MockupDetails } from './camiseta/MockupDetails'
import { MockupView } from './camiseta/MockupView'
import { VetorizarPanel } from './vetorizar/VetorizarPanel'

export type ToolPanels = Readonly<{
  /** The controls below the panel header. */
  Panel?: ComponentType
  /** The action bar's buttons of a tool with its own actions (`ownActions`). */
  Buttons?: ComponentType
  /** The area of a tool that occupies the panel and the viewer (`ownsArea`). */
  Workspace?: ComponentType
}>

export const TOOL_PANELS: Readonly<Record<ToolId, ToolPanels>> = {
  imagem: { Panel: ImagePanel },
  halftone: { Panel: HalftonePanel },
  fundo: { Panel: FundoPanel },
  recorte: { Panel: CropPanel, Buttons: CropButtons },
  vetorizar: { Panel: VetorizarPanel },
  camiseta: { Panel: CamisetaPanel },
}

// The vector editor's stage is the vetorizar tool's view of the artwork.
registerStageView('vector', VectorEditCanvas)
registerStageView('mockup', MockupView)
registerStageView('cutout', CutStage, { shown: () => comparing.value, show: showComparison })
// The removal's unapplied work travels with its tab's snapshot.
registerUnapplied(cutUnapplied)

export const panelsOf = (id: ToolId): ToolPanels => TOOL_PANELS[id] ?? {}

export const FORMAT_DETAILS: Readonly<Record<string, ComponentType>> = {
  png: PngDetails,
  'svg-halftone': SvgDetails,
  'svg-vector': VectorDetails,
  'png-cutout': CutoutDetails,
  'png-mockup': MockupDetails,
}
