// The stored-recipe validator: a recipe read from storage (a session, a saved project) becomes a
// valid frozen `CutRecipe` or nothing. Bad operations and strokes are skipped, numbers are clamped
// to their ranges. A colour operation whose colour is not "#rrggbb" is dropped: read as black it
// would remove black artwork.
import type { AiOp, BrushStroke, ColorOp, CutOp, CutRecipe, EnhanceSettings, NormPoint, RefineSettings } from './recipe'
import { DEFAULT_REFINE, EMPTY_RECIPE } from './recipe'
import { ENGINE_IDS, type EngineId, type FaceBox } from './engine_ids'

type Obj = Record<string, unknown>
const isObj = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v)
const num = (v: unknown, lo: number, hi: number, fallback: number): number =>
  typeof v === 'number' && Number.isFinite(v) ? Math.min(hi, Math.max(lo, v)) : fallback

const MAX_OPS = 200
const MAX_STROKES = 5000
const MAX_STROKE_NUMBERS = 200000
const MAX_MASK_SIDE = 4096

/** "#rrggbb" in lower case, or null. */
export function readHex(v: unknown): string | null {
  return typeof v === 'string' && /^#[0-9a-fA-F]{6}$/.test(v) ? v.toLowerCase() : null
}

function readPoint(v: unknown): NormPoint | null {
  if (!isObj(v) || typeof v.x !== 'number' || typeof v.y !== 'number' || !Number.isFinite(v.x) || !Number.isFinite(v.y)) return null
  return Object.freeze({ x: num(v.x, 0, 1, 0), y: num(v.y, 0, 1, 0) })
}

function readColorOp(v: Obj): ColorOp | null {
  const hex = readHex(v.hex)
  const seed = readPoint(v.seed)
  if (!hex || !seed) return null
  const mode = v.mode === 'global' ? 'global' : 'connected'
  const seeds = Array.isArray(v.seeds) ? v.seeds.slice(0, 64).map(readPoint).filter((p): p is NormPoint => p !== null) : []
  return Object.freeze({
    kind: 'color',
    hex,
    seed,
    ...(mode === 'connected' && seeds.length > 1 ? { seeds: Object.freeze(seeds) } : {}),
    tolerance: num(v.tolerance, 0, 100, 25),
    softness: num(v.softness, 0, 100, 45),
    cleanup: num(v.cleanup, 0, 100, 50),
    mode,
  })
}

function readFace(v: unknown): FaceBox | undefined {
  if (!isObj(v)) return undefined
  const f = { x0: num(v.x0, 0, 1, 0), y0: num(v.y0, 0, 1, 0), x1: num(v.x1, 0, 1, 0), y1: num(v.y1, 0, 1, 0), score: num(v.score, 0, 1, 0) }
  return f.x1 > f.x0 && f.y1 > f.y0 ? Object.freeze(f) : undefined
}

function readAiOp(v: Obj): AiOp | null {
  const { w, h, prob } = v
  if (!Number.isInteger(w) || !Number.isInteger(h) || !(prob instanceof Uint8Array)) return null
  const mw = w as number, mh = h as number
  if (mw < 1 || mh < 1 || mw > MAX_MASK_SIDE || mh > MAX_MASK_SIDE || prob.length !== mw * mh) return null
  if (!(ENGINE_IDS as readonly unknown[]).includes(v.model) || v.model === 'color') return null
  const face = readFace(v.face)
  return Object.freeze({
    kind: 'ai',
    prob,
    w: mw,
    h: mh,
    model: v.model as EngineId,
    matting: v.matting === true,
    decision: typeof v.decision === 'string' ? v.decision.slice(0, 300) : '',
    ...(face ? { face } : {}),
  })
}

function readStroke(v: unknown): BrushStroke | null {
  if (!isObj(v) || (v.mode !== 'erase' && v.mode !== 'restore') || !Array.isArray(v.pts)) return null
  const pts = v.pts.slice(0, MAX_STROKE_NUMBERS)
  if (pts.length < 2 || pts.length % 2 !== 0 || !pts.every((p) => typeof p === 'number' && Number.isFinite(p))) return null
  return Object.freeze({
    mode: v.mode,
    size: num(v.size, 0.0001, 4, 0.05),
    hardness: num(v.hardness, 0, 1, 0.5),
    opacity: num(v.opacity, 0, 1, 1),
    pts: Object.freeze(pts.map((p) => num(p, -4, 5, 0))),
  })
}

function readRefine(v: unknown): RefineSettings {
  if (!isObj(v)) return DEFAULT_REFINE
  const d = DEFAULT_REFINE
  return Object.freeze({
    smooth: num(v.smooth, 0, 100, d.smooth),
    contract: num(v.contract, 0, 30, d.contract),
    expand: num(v.expand, 0, 30, d.expand),
    defringe: num(v.defringe, 0, 100, d.defringe),
    strength: num(v.strength, 0, 100, d.strength),
  })
}

function readEnhance(v: unknown): EnhanceSettings | undefined {
  if (!isObj(v)) return undefined
  return Object.freeze({ denoise: num(v.denoise, 0, 100, 50), contrast: v.contrast === true })
}

/** A valid recipe from stored data, or null when it is not a recipe at all. */
export function readCutRecipe(v: unknown): CutRecipe | null {
  if (!isObj(v) || !Array.isArray(v.ops) || !Array.isArray(v.strokes)) return null
  const ops: CutOp[] = []
  for (const o of v.ops.slice(0, MAX_OPS)) {
    const op = !isObj(o) ? null : o.kind === 'color' ? readColorOp(o) : o.kind === 'ai' ? readAiOp(o) : null
    if (op) ops.push(op)
  }
  const strokes = v.strokes.slice(0, MAX_STROKES).map(readStroke).filter((s): s is BrushStroke => s !== null)
  const enhance = readEnhance(v.enhance)
  if (ops.length === 0 && strokes.length === 0 && !enhance) return EMPTY_RECIPE
  return Object.freeze({
    ops: Object.freeze(ops),
    strokes: Object.freeze(strokes),
    refine: readRefine(v.refine),
    ...(enhance ? { enhance } : {}),
  })
}
