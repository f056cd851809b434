// A print PNG streamed out of the engine into the desktop host's save stream: each piece (a few MB)
// is sent and answered before the next band is painted, so neither the module nor the page ever
// holds the whole file. The same code runs in a worker and in the page.
import { sendSavePiece } from '../platform/host'
import { callEngine, takeResultBytes, takeResultText } from './engine'
import type { EngineModule } from './module'

export const PIECE_BYTES = 4 << 20

/** What a streamed print wrote: its byte size and whether any pixel is not opaque. */
export type StreamedPrint = Readonly<{ bytes: number; transparent: boolean }>
/** Rows of the print written so far, of all its rows. */
export type PrintProgress = (rowsDone: number, rows: number) => void

type StreamState = { rowsDone: number; rows: number; done: boolean; transparent: boolean }

const state = (m: EngineModule, stream: number): StreamState => {
  callEngine(m, '_kp_print_stream_state', stream)
  return JSON.parse(takeResultText(m)) as StreamState
}

/** Sends every piece of the engine's stream `stream` to the host's save stream `hostStream`, then
 *  closes the engine's stream (also on failure). */
export async function pipePrintStream(m: EngineModule, stream: number, hostStream: number, progress?: PrintProgress): Promise<StreamedPrint> {
  let offset = 0
  try {
    for (;;) {
      callEngine(m, '_kp_print_stream_next', stream, PIECE_BYTES)
      const piece = takeResultBytes(m)
      if (piece.length === 0) break
      await sendSavePiece(hostStream, offset, piece)
      offset += piece.length
      const s = state(m, stream)
      progress?.(s.rowsDone, s.rows)
    }
    return { bytes: offset, transparent: state(m, stream).transparent }
  } finally {
    m._kp_print_stream_close(stream)
  }
}
