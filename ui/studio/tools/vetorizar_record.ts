// The Vetorizar tool's committed record: the vector kept from the last run (its SVG, statistics and
// working size), the physical size it was made for and the key of the source and settings it was
// made with. A stored one is kept only when its SVG and statistics pass the settings' check.
import { finite, isObject } from '../document/stored'
import { isRestorableResult } from '../../vector/settings'
import type { VectoriseResult } from '../../workers/vectorise_protocol'
import type { ToolRecord } from './tool_record'

export type VectorResult = VectoriseResult &
  Readonly<{
    physicalCm: Readonly<{ w: number; h: number }> | null
    key: string // source key "|" settings key
  }>

function readResult(stored: unknown): VectorResult | null {
  if (!isObject(stored) || !isRestorableResult(stored)) return null
  const v = stored as VectoriseResult & Record<string, unknown>
  const p = v.physicalCm
  const physicalCm = isObject(p) && finite(p.w) && finite(p.h) && p.w > 0 && p.h > 0 ? { w: p.w, h: p.h } : null
  const workWidth = finite(v.workWidth) ? v.workWidth : v.stats.viewWidth
  const workHeight = finite(v.workHeight) ? v.workHeight : v.stats.viewHeight
  return { svg: v.svg, stats: v.stats, workWidth, workHeight, physicalCm, key: typeof v.key === 'string' ? v.key : '' }
}

export const vectorRecord: ToolRecord<VectorResult | null> = Object.freeze({
  tool: 'vetorizar',
  storedAs: 'vec',
  empty: null,
  validate: readResult,
  equal: (a, b) => a === b || (!!a && !!b && a.svg === b.svg && a.key === b.key),
  label: (r) => (r ? 'Vetorizada' : null),
  labelOrder: 4,
})
