// The tool a new studio opens on (the image panel).
import type { ToolId } from './tool_record'

export const HOME_TOOL: ToolId = 'imagem'
