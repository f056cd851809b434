// Messages of the shirt mockup worker ("camiseta"): shading maps of garment images, the recolouring
// of a recolourable photo's tissue (kept in the worker by key) and the simulated shirt's fabric.
import type { ErrorReply } from '../engine/worker_client'

export type MockupRequest =
  | { type: 'shade'; id: number; file: Blob; photo: boolean; ref: number; tissueKey: string | null }
  | { type: 'colorize'; id: number; tissueKey: string; hex: string }
  | { type: 'fabric'; id: number }

export type MockupReply =
  | {
      type: 'done'
      id: number
      width: number
      height: number
      base: ImageBitmap | null // photos only
      shadow: ImageBitmap
      light: ImageBitmap
      detail: ImageBitmap | null // luminance files only
    }
  | { type: 'colored'; id: number; width: number; height: number; bitmap: ImageBitmap }
  | { type: 'fabric'; id: number; width: number; height: number; shadow: ImageBitmap; light: ImageBitmap }
  | ErrorReply
