// The answering side of the separation worker ("silk"): it keeps the one source raster and runs one
// job per kind (palette, separate) at a time. Jobs run synchronously in the engine, so requests that
// arrive meanwhile wait; of the waiting requests of a kind only the newest runs, the ones it
// replaces are answered with SUPERSEDED. Pure of the worker itself: the engine calls, the reply
// channel and the scheduling of the next drain are given, so the rules are tested without a worker.
import { errorReply } from '../engine/worker_client'
import { readSeparationDoc, type PaletteResult, type SeparationDoc, type SeparationResult } from './records'
import { SUPERSEDED, UNKNOWN_KEY, type SilkReply, type SilkRequest } from './silk_protocol'
import type { Rgba } from './separation_engine'

export type SilkEngine = Readonly<{
  palette(image: Rgba, want: number | null): PaletteResult | null
  separate(image: Rgba, doc: SeparationDoc, mmPerPx: number): SeparationResult
}>

type Job = Extract<SilkRequest, { type: 'palette' | 'separate' }>

export class SilkJobs {
  private source: { key: string; image: Rgba } | null = null
  private readonly waiting = new Map<Job['type'], Job>()
  private scheduled = false

  constructor(
    private readonly engine: SilkEngine,
    private readonly post: (reply: SilkReply, transfer: Transferable[]) => void,
    private readonly later: (drain: () => void) => void = (drain) => setTimeout(drain, 0),
  ) {}

  receive(req: SilkRequest): void {
    if (req.type === 'source') {
      this.source = { key: req.key, image: { data: new Uint8Array(req.buffer), w: req.w, h: req.h } }
      return
    }
    const replaced = this.waiting.get(req.type)
    if (replaced) this.post({ type: 'error', id: replaced.id, message: SUPERSEDED }, [])
    this.waiting.set(req.type, req)
    if (!this.scheduled) {
      this.scheduled = true
      this.later(() => this.drain())
    }
  }

  private drain(): void {
    this.scheduled = false
    const jobs = [...this.waiting.values()]
    this.waiting.clear()
    for (const job of jobs) {
      try {
        this.run(job)
      } catch (err) {
        this.post(errorReply(job.id, err), [])
      }
    }
  }

  private run(job: Job): void {
    if (!this.source || this.source.key !== job.key) throw new Error(UNKNOWN_KEY)
    const image = this.source.image
    if (job.type === 'palette') {
      this.post({ type: 'palette', id: job.id, result: this.engine.palette(image, job.k) }, [])
      return
    }
    const doc = readSeparationDoc(JSON.parse(job.doc))
    if (!doc) throw new Error('Documento de separação inválido.')
    const r = this.engine.separate(image, doc, job.mmPerPx)
    const own = (b: Uint8Array) => b.slice().buffer as ArrayBuffer
    const masks = r.masks.map(own)
    const base = r.base ? own(r.base) : null
    const baseRaw = r.baseRaw ? own(r.baseRaw) : null
    const transfer: Transferable[] = [...masks, ...(base ? [base] : []), ...(baseRaw ? [baseRaw] : [])]
    this.post({ type: 'separated', id: job.id, result: { summary: r.summary, masks, base, baseRaw } }, transfer)
  }
}
