// Browsers decode truncated or lying files leniently (a PNG without image data, a JPEG cut in the
// middle of its scan come out as a blank or half-grey picture). Before decoding, the file must at
// least be whole: its chunk or marker structure reaches the format's end. Pixels are not checked.
import type { ImageHeader } from '../workers/image_protocol'

function pngIsWhole(b: Uint8Array): boolean {
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength)
  let sawData = false
  for (let i = 8; i + 12 <= b.length; ) {
    const length = v.getUint32(i)
    const type = String.fromCharCode(b[i + 4], b[i + 5], b[i + 6], b[i + 7])
    if (length > b.length - i - 12) return false
    if (type === 'IDAT') sawData = true
    if (type === 'IEND') return sawData
    i += 12 + length
  }
  return false
}

/** The end-of-image marker must be present; trailers after it (some cameras add them) are allowed. */
function jpegIsWhole(b: Uint8Array): boolean {
  for (let i = b.length - 2; i >= 2; i--) if (b[i] === 0xff && b[i + 1] === 0xd9) return true
  return false
}

const gifIsWhole = (b: Uint8Array) => b.subarray(Math.max(0, b.length - 16)).includes(0x3b)

function webpIsWhole(b: Uint8Array): boolean {
  if (b.length < 12) return false
  return new DataView(b.buffer, b.byteOffset, b.byteLength).getUint32(4, true) + 8 <= b.length
}

export function fileIsWhole(format: ImageHeader['format'], bytes: Uint8Array): boolean {
  switch (format) {
    case 'png':
      return pngIsWhole(bytes)
    case 'jpeg':
      return jpegIsWhole(bytes)
    case 'gif':
      return gifIsWhole(bytes)
    case 'webp':
      return webpIsWhole(bytes)
  }
}
