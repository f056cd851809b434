// Messages of the cut-out worker ("recorte"): it keeps the removal tool's current picture resident
// (opened once per picture) and answers renders of prepared recipes, the drafts' preview, the border
// colour detection, rectangles of a render (the brush's halo tiles), one-off renders of another picture (`once`: the current image with the applied
// cut) and the background-free PNG of an export. A request for a picture it does not
// hold (after a restart) fails with NOT_OPEN and the client opens it again.
import type { BorderColour, NormFrame } from '../cutout/cutout_engine'
import type { ErrorReply } from '../engine/worker_client'

export type PreparedMessage = { json: string; masks: Uint8Array }

export type RecorteRequest =
  | { type: 'open'; id: number; key: string; width: number; height: number; rgba: ArrayBuffer }
  | { type: 'render'; id: number; key: string; call: PreparedMessage }
  | { type: 'preview'; id: number; key: string; call: PreparedMessage }
  | { type: 'rects'; id: number; key: string; call: PreparedMessage; rects: Int32Array }
  | { type: 'border'; id: number; key: string }
  | { type: 'once' | 'png'; id: number; width: number; height: number; rgba: ArrayBuffer; frame: NormFrame | null; call: PreparedMessage }

export type RecorteReply =
  | { type: 'opened'; id: number }
  | { type: 'rendered'; id: number; rgba: ArrayBuffer }
  | { type: 'once'; id: number; rgba: ArrayBuffer }
  | { type: 'rects'; id: number; rgba: ArrayBuffer }
  | { type: 'preview'; id: number; share: number; mask: ArrayBuffer }
  | { type: 'border'; id: number; border: BorderColour | null }
  | { type: 'png'; id: number; png: ArrayBuffer }
  | ErrorReply
