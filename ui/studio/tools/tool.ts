// What a tool tells the shell about itself. One file per tool fills this record; the shell reads
// only the registry (registry.ts), so adding a tool never edits the shell.
import type { ComponentType } from 'preact'
import type { StageId } from '../document/artwork'
import type { StageOutcome } from '../document/stage_edits'
import type { Studio } from '../document/studio'

/** The stage views; each tool has a natural one. */
export type StageView = 'image' | 'halftone' | 'vector' | 'mockup' | 'compare'

/** The apply model of a tool with unapplied edits (see ../document/stage_edits.ts). */
export type ToolEdits = Readonly<{
  pending: (s: Studio) => boolean
  apply: (s: Studio) => StageOutcome
  discard: (s: Studio) => StageOutcome
  /** The tool's edit is in the committed artwork (explains a disabled apply button). */
  applied: (s: Studio) => boolean
  applyLabel: (s: Studio) => string
  applyTip: (s: Studio) => string
  /** Apply is offered although nothing is pending (an unapplied preview). Default: never. */
  applicableWithoutPending?: (s: Studio) => boolean
  /** The action bar's status while pending, when no notice stands. */
  pendingText?: (s: Studio) => string
}>

export type ToolDef = Readonly<{
  id: StageId
  label: string
  title: string
  hint: string // panel subtitle
  tip: string // searched by the rail search
  iconPath: string // SVG path data on a 24 × 24 grid, drawn as a 1.6 px stroke
  /** Title of the empty viewer while this tool is open without an image. */
  invitation?: string
  /** Text of the empty viewer for this tool, when it differs from the studio's. */
  emptyText?: string
  naturalView: StageView
  /** Works without an image (its panel does not ask for one). */
  worksWithoutImage?: boolean
  /** The empty viewer's shortcut also opens the file chooser. */
  shortcutOpensChooser?: boolean
  /** Offers "Usar resultado em…" in the action bar. */
  handsOff?: boolean
  /** The controls below the panel header; absent until the tool is built. */
  Panel?: ComponentType
  /** A tool that occupies the panel and viewer area itself (mounted on first use, then kept). */
  Workspace?: ComponentType
  /** Panels loaded the first time they are needed, with the text shown meanwhile. */
  loadPanel?: () => Promise<ComponentType>
  loadingText?: string
  edits?: ToolEdits
  /** A tool that shows its own buttons in the action bar instead of "Descartar" and the apply button. */
  ownActions?: OwnActions
}>

export type OwnActions = Readonly<{
  /** The action bar's status when no notice stands. */
  status: (s: Studio) => string
  Buttons: ComponentType
  /** "Usar resultado em…" is offered beside the buttons. */
  handOff: (s: Studio) => boolean
}>
