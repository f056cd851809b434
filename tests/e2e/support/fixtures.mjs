// Image files made for the tests: real encodings from ImageMagick, plus hand-built PNG bytes for
// files that lie about themselves.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { deflateSync, crc32 } from 'node:zlib'

export const dir = mkdtempSync(join(tmpdir(), 'kp-fixtures-'))

/** `convert` draws a small artwork and writes it in the format of `name`'s extension. */
export function drawn(name, size = '300x200') {
  const path = join(dir, name)
  execFileSync('convert', ['-size', size, 'xc:none', '-fill', '#d33', '-draw', 'circle 150,100 150,20', '-fill', '#246', '-draw', 'rectangle 10,10 80,60', path])
  return path
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data])
  const out = Buffer.alloc(12 + data.length)
  out.writeUInt32BE(data.length, 0)
  body.copy(out, 4)
  out.writeUInt32BE(crc32(body) >>> 0, 8 + data.length)
  return out
}

/** A PNG whose header says `width` × `height` (grey) with a few real rows of data. */
export function pngBytes(width, height, rows = 1) {
  const ihdr = Buffer.alloc(13)
  ihdr.writeUInt32BE(width, 0)
  ihdr.writeUInt32BE(height, 4)
  ihdr[8] = 8 // bit depth
  ihdr[9] = 0 // greyscale
  const raw = Buffer.alloc((width + 1) * rows)
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ])
}

/** A valid PNG padded with trailing bytes to exactly `bytes` (decoders stop at IEND). */
export function paddedPng(name, bytes) {
  const png = readFileSync(drawn(`${name}.src.png`))
  const out = Buffer.alloc(bytes)
  png.copy(out)
  const path = join(dir, name)
  writeFileSync(path, out)
  return path
}

export function writeFixture(name, data) {
  const path = join(dir, name)
  writeFileSync(path, data)
  return path
}

/** The JPEG with an Exif block saying how it must be turned (orientation 1 to 8). */
export function withExifOrientation(jpeg, orientation) {
  const tiff = Buffer.alloc(26)
  tiff.write('II*\0', 0, 'latin1')
  tiff.writeUInt32LE(8, 4) // first IFD
  tiff.writeUInt16LE(1, 8) // one entry
  tiff.writeUInt16LE(0x0112, 10)
  tiff.writeUInt16LE(3, 12) // SHORT
  tiff.writeUInt32LE(1, 14)
  tiff.writeUInt16LE(orientation, 18)
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff])
  const app1 = Buffer.alloc(4)
  app1.writeUInt16BE(0xffe1, 0)
  app1.writeUInt16BE(body.length + 2, 2)
  return Buffer.concat([jpeg.subarray(0, 2), app1, body, jpeg.subarray(2)])
}
