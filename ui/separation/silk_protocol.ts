// Messages of the separation worker ("silk"). The worker keeps one source raster (sent only when
// its key changes); palette and separation requests name that key. One job per kind runs at a
// time; a newer request of the same kind replaces a waiting one, whose caller is rejected with
// SUPERSEDED. Mask buffers of a separation are transferred back.
import type { PaletteResult, SeparationSummary } from './records'

export const UNKNOWN_KEY = 'imagem de trabalho não carregada'
export const SUPERSEDED = 'cálculo substituído por um mais recente'
export const SILK_CRASHED = 'O worker do Silk falhou.'

export type SilkRequest =
  | { type: 'source'; key: string; buffer: ArrayBuffer; w: number; h: number }
  | { type: 'palette'; id: number; key: string; k: number | null }
  | { type: 'separate'; id: number; key: string; doc: string; mmPerPx: number }

export type SilkReply =
  | { type: 'palette'; id: number; result: PaletteResult | null }
  | {
      type: 'separated'
      id: number
      result: { summary: SeparationSummary; masks: ArrayBuffer[]; base: ArrayBuffer | null; baseRaw: ArrayBuffer | null }
    }
  | { type: 'error'; id: number; message: string; engine?: boolean } // engine: refused by the engine (see worker_client)
