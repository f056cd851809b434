// Messages of the print-check worker. One worker per analysis: it answers one request and is
// terminated by the client.
import type { CheckReport } from '../check/check_report'
import type { ErrorReply } from '../engine/worker_client'

export type CheckWorkerRequest = {
  type: 'check'
  id: number
  data: ArrayBuffer // RGBA, transferred
  w: number
  h: number
  nativeW: number
  nativeH: number
  widthCm: number
  minDetailMm: number
  vector: boolean
}

export type CheckWorkerReply = { type: 'report'; id: number; report: CheckReport } | ErrorReply
