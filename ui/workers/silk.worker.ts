/// <reference lib="webworker" />
// The separation worker ("silk"): palette analysis and separation of the working raster it keeps,
// by the job rules of silk_jobs.ts. Messages that arrive while the engine loads wait for it, in order.
import { loadEngine } from '../engine/module'
import { analysePalette, separate } from '../separation/separation_engine'
import { SilkJobs } from '../separation/silk_jobs'
import type { SilkRequest } from '../separation/silk_protocol'

const ready = loadEngine().then(
  (engine) =>
    new SilkJobs(
      { palette: (image, want) => analysePalette(engine, image, want), separate: (image, doc, mm) => separate(engine, image, doc, mm) },
      (reply, transfer) => self.postMessage(reply, transfer),
    ),
)
self.onmessage = (e: MessageEvent<SilkRequest>) => void ready.then((jobs) => jobs.receive(e.data))
