// Which tools are built: a tool is built when a panel or an area of its own is registered for it. A
// tool that is not says "Em breve" and is never offered as a destination (hand-offs, the check's
// fixes). The frame, which owns the panels' list, gives the test once at start; the modules that
// the panels themselves import (the check) read it here.
import type { ToolId } from '../tools/tool_record'

let test: (id: ToolId) => boolean = () => true

export function setBuiltTest(isBuilt: (id: ToolId) => boolean): void {
  test = isBuilt
}

export const isBuilt = (id: ToolId): boolean => test(id)

export const SOON = 'Em breve'
