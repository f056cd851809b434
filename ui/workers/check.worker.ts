/// <reference lib="webworker" />
// The print-check worker: loads the engine, runs one analysis and answers with its report or the
// error text.
import { runCheck } from '../check/check_engine'
import { loadEngine } from '../engine/module'
import type { CheckWorkerReply, CheckWorkerRequest } from './check_protocol'

self.onmessage = async (e: MessageEvent<CheckWorkerRequest>) => {
  const { id, data, ...rest } = e.data
  let reply: CheckWorkerReply
  try {
    reply = { type: 'report', id, report: runCheck(await loadEngine(), { ...rest, data: new Uint8Array(data) }) }
  } catch (err) {
    reply = { type: 'error', id, error: err instanceof Error ? err.message : String(err) }
  }
  self.postMessage(reply)
}
