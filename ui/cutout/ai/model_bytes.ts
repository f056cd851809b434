// Getting a model file's bytes in the inference worker: from the model cache when an entry of the
// right size carries the digest it was verified with, else fetched in chunks into a buffer of the
// exact size, checked (size, SHA-256) and stored. Nothing that failed a check is kept.
import type { ModelFile } from '../../workers/inference_protocol'
import { InferenceError } from './inference_error'

export type FetchLike = (url: string, init?: RequestInit) => Promise<Response>
export type BytesEnv = Readonly<{ fetch: FetchLike; caches: CacheStorage | null; subtle: SubtleCrypto; now: () => number }>
export type DownloadProgress = (phase: 'download' | 'verify', loaded: number, total: number) => void

const PROGRESS_MS = 120
const DIGEST_HEADER = 'x-kp-sha256'

export async function sha256Hex(subtle: SubtleCrypto, bytes: Uint8Array): Promise<string> {
  const d = new Uint8Array(await subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>))
  return Array.from(d, (b) => b.toString(16).padStart(2, '0')).join('')
}

const notInstalled = (name: string) =>
  `O modelo de IA não está instalado: falta o arquivo ${name} na pasta models ao lado do programa. Instale-o com "make models" (no código-fonte) ou copie o arquivo para essa pasta.`

/** Reads `response`'s body into exactly `bytes` bytes. */
async function readExact(response: Response, bytes: number, env: BytesEnv, progress: DownloadProgress): Promise<Uint8Array> {
  const buf = new Uint8Array(bytes)
  const reader = response.body!.getReader()
  let loaded = 0, last = env.now()
  progress('download', 0, bytes)
  for (;;) {
    let chunk: ReadableStreamReadResult<Uint8Array>
    try {
      chunk = await reader.read()
    } catch {
      throw new InferenceError('network', 'A conexão caiu durante o download do modelo de IA. Tente de novo.')
    }
    if (chunk.done) break
    if (loaded + chunk.value.length > bytes) {
      void reader.cancel().catch(() => {})
      throw new InferenceError('integrity', 'O arquivo do modelo veio maior que o esperado e foi descartado.')
    }
    buf.set(chunk.value, loaded)
    loaded += chunk.value.length
    if (env.now() - last > PROGRESS_MS) {
      last = env.now()
      progress('download', loaded, bytes)
    }
  }
  if (loaded < bytes) throw new InferenceError('integrity', 'O download do modelo ficou incompleto e foi descartado. Tente de novo.')
  progress('download', loaded, bytes)
  return buf
}

async function fromCache(cache: Cache | null, model: ModelFile): Promise<Uint8Array | null> {
  if (!cache) return null
  try {
    const hit = await cache.match(model.cacheKey)
    if (!hit) return null
    const length = Number(hit.headers.get('content-length'))
    if (length === model.bytes && hit.headers.get(DIGEST_HEADER) === model.sha256) {
      const bytes = new Uint8Array(await hit.arrayBuffer())
      if (bytes.length === model.bytes) return bytes
    }
    await cache.delete(model.cacheKey) // truncated, or verified against another digest
  } catch {
    // an unreadable cache is the same as an empty one
  }
  return null
}

export async function modelBytes(model: ModelFile, cacheName: string, env: BytesEnv, progress: DownloadProgress): Promise<{ bytes: Uint8Array; fromCache: boolean }> {
  let cache: Cache | null = null
  try {
    cache = env.caches ? await env.caches.open(cacheName) : null
  } catch {
    cache = null // private mode or blocked storage: work without it
  }
  const cached = await fromCache(cache, model)
  if (cached) return { bytes: cached, fromCache: true }

  let response: Response
  try {
    response = await env.fetch(model.url, { mode: 'cors', credentials: 'omit', cache: 'no-store' })
  } catch {
    throw new InferenceError('network',
      'Não foi possível baixar o modelo de IA. Confira a conexão (ou se um bloqueador impede o acesso ao endereço público do modelo) e tente de novo.')
  }
  if (response.status === 404) throw new InferenceError('network', notInstalled(model.name))
  if (!response.ok || !response.body) throw new InferenceError('network', `O download do modelo de IA falhou (HTTP ${response.status}). Tente de novo mais tarde.`)
  const bytes = await readExact(response, model.bytes, env, progress)
  progress('verify', bytes.length, model.bytes)
  if ((await sha256Hex(env.subtle, bytes)) !== model.sha256.toLowerCase())
    throw new InferenceError('integrity', 'O arquivo do modelo não confere com a assinatura (SHA-256) esperada e foi descartado.')
  try {
    await cache?.put(model.cacheKey, new Response(bytes as Uint8Array<ArrayBuffer>, {
      headers: { 'content-type': 'application/octet-stream', 'content-length': String(bytes.length), [DIGEST_HEADER]: model.sha256.toLowerCase() },
    }))
  } catch {
    // no space: the model still runs, it is fetched again next time
  }
  return { bytes, fromCache: false }
}
