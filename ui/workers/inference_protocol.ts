// Messages of the inference worker: the face detector, loading a model (with its download,
// verification and start-up reported as progress), running it on a tensor, and segmenting a picture
// already drawn at the model's input size (tensor, output decoding and the dark-background pass done
// in the worker, so the page never computes on the pixels). Failures carry one of the codes below
// beside the user's message.
import type { ErrorReply } from '../engine/worker_client'

export type InferenceCode = 'unsupported' | 'network' | 'integrity' | 'memory' | 'inference' | 'worker' | 'not-ready' | 'timeout' | 'unknown'
export type Backend = 'webgpu' | 'wasm'

/** A model file: where it is fetched, its exact size and SHA-256, and the https key of its cache entry. */
export type ModelFile = Readonly<{ url: string; cacheKey: string; bytes: number; sha256: string; wasmOnly: boolean; name: string }>
export type FaceFile = Readonly<{ url: string; bytes: number; sha256: string }>
/** How a segmentation model reads its input and how its first output is read back. */
export type SegmentSpec = Readonly<{ mean: readonly [number, number, number]; std: readonly [number, number, number]; output: 'alpha' | 'logits' | 'minmax'; darkPass: boolean }>

export type InferenceRequest =
  | { type: 'faces'; id: number; face: FaceFile; ortBase: string; maxThreads: number; input: Float32Array; w: number; h: number }
  | { type: 'init'; id: number; model: ModelFile; ortBase: string; cacheName: string; prefer: 'auto' | 'wasm'; maxThreads: number }
  | { type: 'run'; id: number; input: Float32Array; w: number; h: number }
  | { type: 'segment'; id: number; rgba: Uint8ClampedArray; w: number; h: number; spec: SegmentSpec }

export type LoadPhase = 'download' | 'verify' | 'init'
export type BackendInfo = Readonly<{ backend: Backend; threads: number; isolated: boolean; fromCache: boolean }>

export type InferenceReply =
  | { type: 'faces'; id: number; boxes: Float32Array; scores: Float32Array; ms: number }
  | { type: 'progress'; id: number; phase: LoadPhase; loaded: number; total: number }
  | ({ type: 'ready'; id: number } & BackendInfo)
  | { type: 'result'; id: number; data: Float32Array; ms: number; backend: Backend }
  | { type: 'backend'; id: number; backend: 'wasm'; reason: string }
  | { type: 'pass'; id: number; pass: 'primeira' | 'escura' }
  | { type: 'mask'; id: number; prob: Uint8Array; ms: number; backend: Backend; passes: 1 | 2 }
  | ErrorReply
