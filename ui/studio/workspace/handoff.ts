// What a tool reads and hands on: its source chip, and "Usar resultado em…" from a tool that hands
// its result on (`handsOff`) to the other tools that take it (`takesResult`), with the heading naming
// the state that goes.
import type { Studio } from '../document/studio'
import { versionLabel } from '../document/versions'
import { TOOLS } from '../tools/registry'
import type { ToolDef } from '../tools/tool'
import type { ToolId } from '../tools/tool_record'

export type UseResultEntry = Readonly<{ id: ToolId; label: string; note?: string }>

/** The menu's entries for the open tool (empty: the menu is not offered). */
export function useResultEntries(tool: ToolDef): readonly UseResultEntry[] {
  if (!tool.handsOff) return []
  return TOOLS.filter((t) => t.takesResult && t.id !== tool.id).map((t) => ({ id: t.id, label: t.label, ...t.takesResult }))
}

/** The "Origem:" chip of the tool's panel: which state of the artwork it reads. */
export const toolSource = (s: Studio, tool: ToolDef): string => tool.source?.(s) ?? versionLabel(s.committed)

/** The menu's heading "Origem: {source}": the artwork with the open tool's edits as they stand. */
export const useResultSource = (s: Studio, tool: ToolDef): string => tool.resultSource?.(s) ?? versionLabel(s.committed)
