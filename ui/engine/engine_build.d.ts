declare module '@engine-build/engine.mjs' {
  const createEngineModule: (options: Record<string, unknown>) => Promise<unknown>
  export default createEngineModule
}
declare module '@engine-build/engine.wasm?url' {
  const url: string
  export default url
}
