// The print check's one engine call, the same in the worker and in the page.
import { callEngine, takeResultText, withBytes, withText } from '../engine/engine'
import type { EngineModule } from '../engine/module'
import { parseCheckReport, type CheckReport, type CheckRequest } from './check_report'

export function runCheck(m: EngineModule, req: CheckRequest): CheckReport {
  const params = JSON.stringify({ nativeW: req.nativeW, nativeH: req.nativeH, widthCm: req.widthCm, minDetailMm: req.minDetailMm, vector: req.vector })
  const pixels = new Uint8Array(req.data.buffer, req.data.byteOffset, req.data.byteLength)
  withBytes(m, pixels, (rgba) =>
    withText(m, params, (json, length) => callEngine(m, '_kp_check_run', rgba, req.w, req.h, json, length)),
  )
  return parseCheckReport(takeResultText(m))
}
