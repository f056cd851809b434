// The AI benchmarks' route for the installed model files: "/models/{name}.onnx" from `modelsDir`,
// streamed with its length (the inference worker checks the size as it reads). True when answered.
import { createReadStream, existsSync, statSync } from 'node:fs'
import { join } from 'node:path'

export function serveModel(path, res, modelsDir) {
  const m = /^\/models\/([\w-]+\.onnx)$/.exec(path)
  if (!m || !existsSync(join(modelsDir, m[1]))) return false
  const file = join(modelsDir, m[1])
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': statSync(file).size, 'Cache-Control': 'no-store' })
  createReadStream(file).pipe(res)
  return true
}
