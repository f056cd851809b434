// Messages of the inference worker: the face detector, loading a segmentation model (with its
// download, verification and start-up reported as progress) and running it. Failures carry one of
// the codes below beside the user's message.
import type { ErrorReply } from '../engine/worker_client'

export type InferenceCode = 'unsupported' | 'network' | 'integrity' | 'memory' | 'inference' | 'worker' | 'not-ready' | 'timeout' | 'unknown'
export type Backend = 'webgpu' | 'wasm'

/** A model file: where it is fetched, its exact size and SHA-256, and the https key of its cache entry. */
export type ModelFile = Readonly<{ url: string; cacheKey: string; bytes: number; sha256: string; wasmOnly: boolean; name: string }>
export type FaceFile = Readonly<{ url: string; bytes: number; sha256: string }>

export type InferenceRequest =
  | { type: 'faces'; id: number; face: FaceFile; ortBase: string; maxThreads: number; input: Float32Array; w: number; h: number }
  | { type: 'init'; id: number; model: ModelFile; ortBase: string; cacheName: string; prefer: 'auto' | 'wasm'; maxThreads: number }
  | { type: 'run'; id: number; input: Float32Array; w: number; h: number }

export type LoadPhase = 'download' | 'verify' | 'init'
export type BackendInfo = Readonly<{ backend: Backend; threads: number; isolated: boolean; fromCache: boolean }>

export type InferenceReply =
  | { type: 'faces'; id: number; boxes: Float32Array; scores: Float32Array; ms: number }
  | { type: 'progress'; id: number; phase: LoadPhase; loaded: number; total: number }
  | ({ type: 'ready'; id: number } & BackendInfo)
  | { type: 'result'; id: number; data: Float32Array; ms: number; backend: Backend }
  | { type: 'backend'; id: number; backend: 'wasm'; reason: string }
  | ErrorReply
