// The segmentation models: the file each is served as, its size, input geometry, normalisation
// and how its first output is read. The inference worker checks each download against `bytes` and
// `sha256`: the files `make models` assembles (light, standard) carry theirs; an entry without a
// digest has no obtainable file here, counts as not installed and is skipped by the automatic run.
import { modelBaseUrl } from '../platform/host'
import type { ModelFile } from '../workers/inference_protocol'
import type { EngineId } from './engine_ids'

export type ModelInput = Readonly<{ kind: 'square'; side: number }> | Readonly<{ kind: 'shortest'; side: number; div: number }>

export type ModelSpec = Readonly<{
  id: Exclude<EngineId, 'color'>
  label: string
  file: string // the name under the models folder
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

export const MODELS: Readonly<Record<ModelSpec['id'], ModelSpec>> = {
  portrait: {
    id: 'portrait', label: 'MODNet', file: 'portrait.onnx', bytes: 25888640, sha256: null, license: 'Apache-2.0',
    source: 'MODNet (matting de retratos), pesos publicados', wasmOnly: true, input: { kind: 'shortest', side: 512, div: 32 },
    mean: [0.5, 0.5, 0.5], std: [0.5, 0.5, 0.5], output: 'alpha', darkPass: false,
  },
  general: {
    id: 'general', label: 'BiRefNet Lite 512', file: 'general.onnx', bytes: 98484532, sha256: null, license: 'MIT',
    source: 'BiRefNet Lite, reexportado em 512 px, meia precisão', wasmOnly: true, input: { kind: 'square', side: 512 },
    mean: [0.485, 0.456, 0.406], std: [0.229, 0.224, 0.225], output: 'logits', darkPass: false,
  },
  standard: {
    id: 'standard', label: 'ISNet fp16', file: 'standard.onnx', bytes: 88188479,
    sha256: 'b6e8497ba978a6f5fbb647e419d2696cd80df5a23cb6a8ea532021911bd76acb', license: 'MIT',
    source: 'ISNet "general use", meia precisão (pacote de dados npm, montado por make models)', wasmOnly: false, input: { kind: 'square', side: 1024 },
    mean: [0.5, 0.5, 0.5], std: [1, 1, 1], output: 'minmax', darkPass: true,
  },
  light: {
    id: 'light', label: 'ISNet int8', file: 'light.onnx', bytes: 44342436,
    sha256: '7001d60734fdc112dd9c062635fb59cd401fb82a9d4213134bce4dbd655c803a', license: 'MIT',
    source: 'ISNet "general use", quantizado (pacote de dados npm, montado por make models)', wasmOnly: true, input: { kind: 'square', side: 1024 },
    mean: [0.5, 0.5, 0.5], std: [1, 1, 1], output: 'minmax', darkPass: true,
  },
}

export const FACE_DETECTOR = Object.freeze({ url: '/bg/face-rfb320.onnx', bytes: 1270727, sha256: null as string | null })
export const MODEL_CACHE = 'bv-bg-models-v1'
export const ORT_BASE = '/ort/'

// The cache accepts only http(s) keys, and the host serves the files from its own scheme: entries
// are keyed by an https address that is never fetched.
const CACHE_KEY_BASE = 'https://modelos.kolmipro.invalid/'

/** Whether the entry can be checked: its size and digest are configured. */
export const configured = (spec: ModelSpec): spec is ModelSpec & { sha256: string } => spec.sha256 != null

/** The file the inference worker fetches for `spec` (only for configured entries). */
export function modelFile(spec: ModelSpec, base: string = modelBaseUrl()): ModelFile {
  if (!configured(spec)) throw new Error(`${spec.id}: modelo sem SHA-256 configurado`)
  return { url: base + spec.file, cacheKey: CACHE_KEY_BASE + spec.file, bytes: spec.bytes, sha256: spec.sha256, wasmOnly: spec.wasmOnly, name: spec.file }
}
