// Messages of the vectorise worker ("vetorizacao"). A run reports its phases as it goes and ends
// with exactly one "done" or error reply; the plan request builds the plan the next run will use
// (the same engine code the command line runs, so both give the same SVG).
import type { ErrorReply } from '../engine/worker_client'

export type VectorisePhase = 'load' | 'prepare' | 'trace' | 'finish'

export type VectoriseStats = Readonly<{
  paths: number
  colors: number
  commands: number
  bytes: number
  viewWidth: number
  viewHeight: number
  traceMs: number // the tracing step, rounded to whole milliseconds
  totalMs: number // the whole run in the worker from the start of preparation (loading not counted)
}>

export type VectoriseResult = Readonly<{ svg: string; stats: VectoriseStats; workWidth: number; workHeight: number }>

/** The plan as the engine writes it (kind, pipeline, working size, tracer options, notes…). */
export type VectorisePlan = Readonly<{
  kind: string
  quality: string
  pipeline: 'mono' | 'flat' | 'engine'
  workWidth: number
  workHeight: number
  scale: number
  options: Readonly<Record<string, number | string>>
  notes: readonly string[]
  mono?: Readonly<Record<string, unknown>>
  contour?: Readonly<Record<string, number>>
}>

export type PhysicalMm = Readonly<{ widthMm: number; heightMm: number }>

export type VectoriseRun = {
  rgba: ArrayBuffer // the source pixels, 8-bit RGBA, a private copy handed over
  width: number
  height: number
  analysisJson: string // the image analysis of the source, as the image worker wrote it
  planJson: string
  physical: PhysicalMm | null
}

export type VectoriseRequest =
  | ({ type: 'run'; id: number } & VectoriseRun)
  | { type: 'plan'; id: number; analysisJson: string; settingsJson: string }

export type VectoriseReply =
  | { type: 'phase'; id: number; phase: VectorisePhase }
  | ({ type: 'done'; id: number } & VectoriseResult)
  | { type: 'plan'; id: number; plan: VectorisePlan }
  | ErrorReply
