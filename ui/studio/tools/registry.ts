// The tools of the studio in rail order. A new tool is one file beside this one and one line here.
import type { StageId } from '../document/artwork'
import { camisetaTool } from './camiseta'
import { fundoTool } from './fundo'
import { gangTool } from './gang'
import { halftoneTool } from './halftone'
import { imagemTool } from './imagem'
import { recorteTool } from './recorte'
import { silkTool } from './silk'
import type { ToolDef } from './tool'
import { vetorizarTool } from './vetorizar'

export const TOOLS: readonly ToolDef[] = [imagemTool, fundoTool, recorteTool, halftoneTool, vetorizarTool, camisetaTool, gangTool, silkTool]

const byId = new Map(TOOLS.map((t) => [t.id, t]))

export function toolById(id: StageId): ToolDef {
  const t = byId.get(id)
  if (!t) throw new Error(`toolById: unknown tool ${id}`)
  return t
}
