// What a tool tells the studio about itself: one definition per tool, registered in one list
// (registry.ts). The shell, header, menus, status lines, export panel and hand-off menu read these
// facets and never name a tool. Definitions hold no components: a tool's panel and buttons are
// registered apart (panels.ts), so the shell and the store never import a panel.
import type { ExportSpec, RunResult } from '../export/export_spec'
import type { StageOutcome } from '../document/stage_edits'
import type { Studio } from '../document/studio'
import type { AnyRecord, ToolId } from './tool_record'

/** The stage views; each tool has a natural one. */
export type StageView = 'image' | 'halftone' | 'vector' | 'mockup' | 'compare' | 'cutout'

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
  /** The export of "Aplicar alteração e baixar": the confirmed spec with these edits. */
  draftExport?: (s: Studio, confirmed: ExportSpec) => ExportSpec
}>

/** A tool that shows its own buttons in the action bar (panels.ts) instead of "Descartar" and apply. */
export type OwnActions = Readonly<{
  /** The action bar's status when no notice stands. */
  status: (s: Studio) => string
  /** "Usar resultado em…" is offered beside the buttons. */
  handOff: (s: Studio) => boolean
}>

/** A file the export panel offers, contributed by a tool. The panel lists every tool's formats. */
export type ExportFormat = Readonly<{
  id: string
  label: (s: Studio) => string
  description: (s: Studio) => string
  runLabel: string
  /** The panel's status line while the file is made. */
  runStatus: string
  /** Why it cannot be made now, or null when it can. */
  reason: (s: Studio) => string | null
  /** What the file renders: the committed artwork, or with the open tool's edits (`draft`). */
  spec: (s: Studio, draft: ToolEdits['draftExport']) => ExportSpec
  run: (s: Studio, spec: ExportSpec) => Promise<RunResult>
}>

/** An entry of the "Imagem" menu that opens the tool: in the first group (needs an image) or after
 *  "Substituir a arte desta aba…". `order` places it within its group. */
export type MenuEntry = Readonly<{
  label: string
  group: 'edit' | 'panel'
  order: number
  /** After the tool opens, brings the part of its panel this entry is about into view. */
  reveal?: () => void
}>

/** The catalogue groups of the rail. */
export type RailGroup = 'geral' | 'dtf' | 'silk'

export type ToolDef = Readonly<{
  id: ToolId
  label: string
  title: string
  hint: string // panel subtitle
  tip: string // searched by the rail search
  /** The rail's tooltip and the third tier of its search. */
  blurb: string
  /** The catalogue groups the tool belongs to; the first is its primary group (where the rail lists it). */
  groups: readonly [RailGroup, ...RailGroup[]]
  /** Words the rail search matches besides the label and title (second tier). */
  keywords: readonly string[]
  iconPath: string // SVG path data on a 24 × 24 grid, drawn as a 1.6 px stroke
  /** Title of the empty viewer while this tool is open without an image. */
  invitation?: string
  /** Text of the empty viewer for this tool, when it differs from the studio's. */
  emptyText?: string
  naturalView: StageView
  /** Works without an image (its panel does not ask for one). */
  worksWithoutImage?: boolean
  /** Buttons of the empty viewer's "Ou comece por uma ferramenta" (`order` among all tools'). */
  start?: readonly Readonly<{ label: string; order: number }>[]
  /** The empty viewer's shortcut also opens the file chooser. */
  shortcutOpensChooser?: boolean
  menu?: readonly MenuEntry[]
  /** Occupies the panel and the viewer area itself (kept mounted once opened) and makes its own files. */
  ownsArea?: boolean
  /** The viewer header shows no "Arte" / "Mockup" / "Comparar" switch. */
  hidesViewSwitch?: boolean
  /** The statistics and the status bar show the live halftone settings while the tool is open. */
  showsLiveHalftone?: boolean
  /** The status bar reports the halftone preview's progress while the tool is open. */
  showsDotPreview?: boolean
  /** The tool's edit is applied to the artwork ("Aplicado" and the rail's check mark). */
  done?: (s: Studio) => boolean
  /** The "Fonte:" chip: which state of the artwork the tool reads. Default: the committed version. */
  source?: (s: Studio) => string
  /** Offers "Usar resultado em…" in the action bar. */
  handsOff?: boolean
  /** The "Fonte:" heading of "Usar resultado em…" while this tool is open. Default: the committed version. */
  resultSource?: (s: Studio) => string
  /** Listed in other tools' "Usar resultado em…" (with an optional note). */
  takesResult?: Readonly<{ note?: string }>
  /** The tool's committed record in artwork versions and saved projects. */
  record?: AnyRecord
  edits?: ToolEdits
  /** The tool's own undo history, reached by Editar → Desfazer / Refazer and Ctrl+Z / Ctrl+Y. A label
   *  is null when there is nothing to undo (or redo). */
  history?: Readonly<{ undoLabel: () => string | null; redoLabel: () => string | null; undo: () => void; redo: () => void }>
  ownActions?: OwnActions
  formats?: readonly ExportFormat[]
  /** The format the export panel opens on while this tool is open, when available and nothing else
   *  was chosen in it. Default: the print PNG. */
  exportFormat?: string
}>
