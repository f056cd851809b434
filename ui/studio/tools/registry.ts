// The tools of the studio in rail order. A new tool is its definition (one file beside this one, its
// code in its own folder) and one line here; its components, if any, one line in panels.ts.
import { camisetaTool } from './camiseta'
import { fundoTool } from './fundo'
import { gangTool } from './gang'
import { halftoneTool } from './halftone'
import { imagemTool } from './imagem'
import { recorteTool } from './recorte'
import { silkTool } from './silk'
import type { ExportFormat, ToolDef } from './tool'
import type { AnyRecord, ToolId } from './tool_record'
import { vetorizarTool } from './vetorizar'

export const TOOLS: readonly ToolDef[] = [imagemTool, fundoTool, recorteTool, halftoneTool, vetorizarTool, camisetaTool, gangTool, silkTool]

const byId = new Map(TOOLS.map((t) => [t.id, t]))

export function toolById(id: ToolId): ToolDef {
  const t = byId.get(id)
  if (!t) throw new Error(`toolById: unknown tool ${id}`)
  return t
}

/** Every tool's record kind: what a version holds and a saved project stores. */
export const RECORD_KINDS: readonly AnyRecord[] = TOOLS.flatMap((t) => (t.record ? [t.record] : []))

/** Every tool's export formats, in rail order. */
export const EXPORT_FORMATS: readonly ExportFormat[] = TOOLS.flatMap((t) => t.formats ?? [])
