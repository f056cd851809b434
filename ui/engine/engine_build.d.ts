// Types of the engine module Vite takes from the wasm build folder (alias `@engine-build`).
declare module '@engine-build/engine.mjs' {
  const createEngineModule: (options: Record<string, unknown>) => Promise<unknown>
  export default createEngineModule
}
declare module '@engine-build/engine.wasm?url' {
  const url: string
  export default url
}
