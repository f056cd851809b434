/// <reference lib="webworker" />
// The answering side of the worker convention: each request is handled and answered with its id,
// a failure with the error reply (engine refusals marked as such).
import { errorReply, type WorkerReply } from '../engine/worker_client'

export function serveRequests<Req extends { id: number }>(handle: (req: Req) => Promise<[WorkerReply, Transferable[]]>): void {
  self.onmessage = async (e: MessageEvent<Req>) => {
    try {
      const [reply, transfer] = await handle(e.data)
      self.postMessage(reply, transfer)
    } catch (err) {
      self.postMessage(errorReply(e.data.id, err))
    }
  }
}
