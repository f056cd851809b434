// The names of the cut-out engines and the face box the detector reports: shared by the recipe
// records and the engine choice, so neither has to import the other.
export type EngineId = 'portrait' | 'general' | 'standard' | 'light' | 'color'
export const ENGINE_IDS: readonly EngineId[] = ['portrait', 'general', 'standard', 'light', 'color']

export type FaceBox = Readonly<{ x0: number; y0: number; x1: number; y1: number; score: number }>
