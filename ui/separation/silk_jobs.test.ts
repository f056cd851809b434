// The silk worker's job rules without a worker: one source by key, the newest waiting job of a kind
// runs and the one it replaced is rejected, a request for another key fails with its text.
import { describe, expect, it } from 'vitest'
import { SilkJobs, type SilkEngine } from './silk_jobs'
import { SUPERSEDED, UNKNOWN_KEY, type SilkReply } from './silk_protocol'

const summary = { w: 1, h: 1, channels: 1, base: false, baseRaw: false, baseVanished: 0, baseEmpty: false, coverage: [1], editLabels: [] }
const doc = JSON.stringify({
  mode: 'spot', palette: ['#ff0000'], edits: [], softness: 18, cmyk: { gcr: 1, inkLimit: 3 },
  channels: [{ id: 'c1', name: 'Vermelho', color: '#ff0000', visible: true, sources: [0], trapMm: 0, density: 1, gamma: 1,
    halftone: { enabled: false, lpi: 45, angleDeg: 22.5, shape: 'circle' } }],
  white: { enabled: false, chokeMm: 0.3, coverage: 1, exclude: [], removed: [], halftone: { enabled: false, lpi: 45, angleDeg: 45, shape: 'circle' } },
})

function setup() {
  const replies: SilkReply[] = []
  const runs: string[] = []
  let pending: (() => void) | null = null
  const engine: SilkEngine = {
    palette: (_image, want) => (runs.push(`palette ${want}`), null),
    separate: (image, d, mm) => (runs.push(`separate ${d.channels.length} ${mm}`), { summary, masks: [new Uint8Array(image.w * image.h)], base: null, baseRaw: null }),
  }
  const jobs = new SilkJobs(engine, (r) => replies.push(r), (drain) => (pending = drain))
  return { jobs, replies, runs, drain: () => pending?.() }
}

describe('silk worker jobs', () => {
  it('runs the newest waiting job of each kind and rejects the ones it replaced', () => {
    const { jobs, replies, runs, drain } = setup()
    jobs.receive({ type: 'source', key: 'a', buffer: new ArrayBuffer(4), w: 1, h: 1 })
    jobs.receive({ type: 'separate', id: 1, key: 'a', doc, mmPerPx: 0.5 })
    jobs.receive({ type: 'palette', id: 2, key: 'a', k: null })
    jobs.receive({ type: 'separate', id: 3, key: 'a', doc, mmPerPx: 0.25 })
    expect(replies).toEqual([{ type: 'error', id: 1, message: SUPERSEDED }])
    drain()
    expect(runs).toEqual(['separate 1 0.25', 'palette null'])
    expect(replies.map((r) => [r.type, r.id])).toEqual([['error', 1], ['separated', 3], ['palette', 2]])
  })

  it('fails a request for a source it does not hold', () => {
    const { jobs, replies, drain } = setup()
    jobs.receive({ type: 'source', key: 'a', buffer: new ArrayBuffer(4), w: 1, h: 1 })
    jobs.receive({ type: 'palette', id: 7, key: 'b', k: 3 })
    drain()
    expect(replies).toEqual([{ type: 'error', id: 7, message: UNKNOWN_KEY }])
  })
})
