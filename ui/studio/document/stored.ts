// Type guards for outside data read at the storage boundary (saved projects, sessions, tool records).
export const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v)
export const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)

/** Two 32-bit FNV-1a digests (different offsets) of a byte array with its length: how masks enter
 *  comparison keys, instead of their bytes written out one by one as JSON text. */
export function bytesDigest(bytes: Uint8Array): string {
  let a = 0x811c9dc5
  let b = 0x050c5d1f
  for (let i = 0; i < bytes.length; i++) {
    a = Math.imul(a ^ bytes[i], 0x01000193)
    b = Math.imul(b ^ bytes[i], 0x01000193) ^ (b >>> 15)
  }
  return `u8:${bytes.length}:${(a >>> 0).toString(16)}:${(b >>> 0).toString(16)}`
}

/** JSON text of stored data with byte arrays as their digests. */
export const digestJson = (v: unknown): string => JSON.stringify(v, (_k, x: unknown) => (x instanceof Uint8Array ? bytesDigest(x) : x))
