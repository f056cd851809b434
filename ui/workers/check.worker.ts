/// <reference lib="webworker" />
// The print-check worker: loads the engine, runs one analysis and answers with its report (or the
// error reply of the shared convention).
import { runCheck } from '../check/check_engine'
import { loadEngine } from '../engine/module'
import type { CheckWorkerReply, CheckWorkerRequest } from './check_protocol'
import { serveRequests } from './serve'

async function handle(req: CheckWorkerRequest): Promise<[CheckWorkerReply, Transferable[]]> {
  const { id, data, ...rest } = req
  return [{ type: 'report', id, report: runCheck(await loadEngine(), { ...rest, data: new Uint8Array(data) }) }, []]
}

serveRequests(handle)
