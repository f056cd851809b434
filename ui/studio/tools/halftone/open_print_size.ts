// Opens the halftone tool on its print size controls: the width, the resulting height and the PNG
// resolution. For callers outside the tool (a print check's size fix, for example).
import { selectTool } from '../../workspace/shell'
import { halftoneRecord } from '../halftone_record'
import { revealPrintSize } from './panel_state'

export function openPrintSize(): void {
  selectTool(halftoneRecord.tool)
  revealPrintSize()
}
