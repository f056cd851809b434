// Messages of the enhancement worker ("melhorar-imagem"): one run denoises (and optionally stretches
// the contrast of) a picture for the live preview of "Melhorar imagem"; its pixels travel both ways
// as transferred buffers.
import type { EnhanceSettings } from '../cutout/recipe'
import type { ErrorReply } from '../engine/worker_client'

export type MelhorarRequest = { type: 'run'; id: number; rgba: ArrayBuffer; width: number; height: number; enhance: EnhanceSettings }

export type MelhorarReply = { type: 'done'; id: number; rgba: ArrayBuffer } | ErrorReply
