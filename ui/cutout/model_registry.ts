// The segmentation models: where each file is served from, its size, input geometry, normalisation
// and how its first output is read. The inference worker checks each download against `bytes` and
// `sha256` (the digests of the published files, recorded when the model files are assembled).
import type { EngineId } from './engine_ids'

export type ModelInput = Readonly<{ kind: 'square'; side: number }> | Readonly<{ kind: 'shortest'; side: number; div: number }>

export type ModelSpec = Readonly<{
  id: Exclude<EngineId, 'color'>
  label: string
  url: string
  bytes: number
  sha256: string | null // null until the published file's digest is recorded
  license: string
  source: string
  wasmOnly: boolean
  input: ModelInput
  mean: readonly [number, number, number]
  std: readonly [number, number, number]
  output: 'alpha' | 'logits' | 'minmax'
  darkPass: boolean
}>

const MODEL_BASE = 'http://kpmodels.localhost/'

export const MODELS: Readonly<Record<ModelSpec['id'], ModelSpec>> = {
  portrait: {
    id: 'portrait', label: 'MODNet', url: `${MODEL_BASE}portrait.onnx`, bytes: 25888640, sha256: null, license: 'Apache-2.0',
    source: 'MODNet (matting de retratos), pesos publicados', wasmOnly: true, input: { kind: 'shortest', side: 512, div: 32 },
    mean: [0.5, 0.5, 0.5], std: [0.5, 0.5, 0.5], output: 'alpha', darkPass: false,
  },
  general: {
    id: 'general', label: 'BiRefNet Lite 512', url: `${MODEL_BASE}general.onnx`, bytes: 98484532, sha256: null, license: 'MIT',
    source: 'BiRefNet Lite, reexportado em 512 px, meia precisão', wasmOnly: true, input: { kind: 'square', side: 512 },
    mean: [0.485, 0.456, 0.406], std: [0.229, 0.224, 0.225], output: 'logits', darkPass: false,
  },
  standard: {
    id: 'standard', label: 'ISNet', url: `${MODEL_BASE}standard.onnx`, bytes: 178648008, sha256: null, license: 'Apache-2.0',
    source: 'ISNet "general use", pesos publicados', wasmOnly: false, input: { kind: 'square', side: 1024 },
    mean: [0.5, 0.5, 0.5], std: [1, 1, 1], output: 'minmax', darkPass: true,
  },
  light: {
    id: 'light', label: 'ISNet int8', url: `${MODEL_BASE}light.onnx`, bytes: 45902969, sha256: null, license: 'Apache-2.0',
    source: 'ISNet "general use", quantização dinâmica int8', wasmOnly: true, input: { kind: 'square', side: 1024 },
    mean: [0.5, 0.5, 0.5], std: [1, 1, 1], output: 'minmax', darkPass: true,
  },
}

export const FACE_DETECTOR = Object.freeze({ url: '/bg/face-rfb320.onnx', bytes: 1270727, sha256: null as string | null })
export const MODEL_CACHE = 'bv-bg-models-v1'
export const ORT_BASE = '/ort/'
