// How a picture will be cut: by colour (flat artwork on a uniform background) or by one of four
// segmentation models, chosen from the picture's faces and the machine's memory, with an ordered
// list of fallbacks. Pure decisions on small records; the flat-art test on pixels is the engine's
// (cutout_engine.ts), the run itself is the automatic removal's.
import { systemMemory } from '../platform/host'
import type { EngineId, FaceBox } from './engine_ids'
import type { ColorOp } from './recipe'

export type MemoryReading = Readonly<{
  totalMb: number | null
  availMb: number | null
  deviceMemoryGb: number | null // the web view's own coarse figure
  cores: number
  source: 'desktop' | 'browser'
}>

export type MachineProfile = Readonly<{
  tier: 'low' | 'mid' | 'high'
  heavyOk: boolean // the heaviest models first, and the graphics back end allowed
  maxThreads: number
  exportSide: number // largest side of a full-resolution cut-out export, px
  releaseMs: number // how long a loaded model stays after a run
  reason: string
}>

export type CutMode = 'auto' | 'people' | 'objects' | 'eco'
export const CUT_MODES: readonly Readonly<{ id: CutMode; label: string; hint: string }>[] = [
  { id: 'auto', label: 'Detectar sozinho', hint: 'Analisa a imagem e escolhe o melhor método para este computador.' },
  { id: 'people', label: 'Pessoas e cabelos', hint: 'Para retratos e pessoas. Também costuma ir bem com animais de pelo longo.' },
  { id: 'objects', label: 'Objetos e produtos', hint: 'Para produtos, objetos e formas com contornos complexos. Mais lento.' },
  { id: 'eco', label: 'Econômico', hint: 'Usa menos memória, para computadores modestos. O recorte pode sair menos preciso.' },
]
export const DEFAULT_CUT_MODE: CutMode = 'auto'

/** Names of the engines in messages. */
export const ENGINE_NAMES: Readonly<Record<EngineId, string>> = {
  portrait: 'Pessoas e cabelos',
  general: 'Objetos e produtos',
  standard: 'Objetos e produtos',
  light: 'Econômico',
  color: 'Fundo uniforme',
}

/** Progress texts while a model analyses. */
export const PROGRESS_TEXTS: Readonly<Record<Exclude<EngineId, 'color'>, string>> = {
  portrait: 'Analisando a pessoa e os cabelos…',
  general: 'Analisando o objeto em alta precisão (pode levar perto de 1 minuto)…',
  standard: 'Analisando o objeto…',
  light: 'Analisando a imagem no modo econômico…',
}

/** The flat-artwork cut: the colour operation and the share of the picture it removes (0..1). */
export type FlatCut = Readonly<{ op: ColorOp; removedShare: number }>

export type EngineDecision = Readonly<{ engine: EngineId; fallbacks: readonly EngineId[]; reason: string }>

const brNumber = (v: number) => String(v).replace('.', ',')

/** The host's memory figures when inside the host, else the web view's own. */
export async function readMemory(nav: { deviceMemory?: number; hardwareConcurrency?: number } = navigator as never): Promise<MemoryReading> {
  const deviceMemoryGb = typeof nav.deviceMemory === 'number' ? nav.deviceMemory : null
  const cores = typeof nav.hardwareConcurrency === 'number' && nav.hardwareConcurrency > 0 ? nav.hardwareConcurrency : 2
  const host = await systemMemory()
  if (host) return { totalMb: host.total_mb, availMb: host.avail_mb, deviceMemoryGb, cores, source: 'desktop' }
  return { totalMb: null, availMb: null, deviceMemoryGb, cores, source: 'browser' }
}

export function machineProfile(m: MemoryReading): MachineProfile {
  const cores = Math.max(1, m.cores || 2)
  const threads = Math.max(1, Math.min(4, Math.floor(cores / 2)))
  const low = (reason: string): MachineProfile => ({ tier: 'low', heavyOk: false, maxThreads: Math.min(threads, 2), exportSide: 4096, releaseMs: 0, reason })
  const mid = (reason: string): MachineProfile => ({ tier: 'mid', heavyOk: false, maxThreads: threads, exportSide: 8192, releaseMs: 45000, reason })
  if (m.source === 'desktop' && m.totalMb != null && m.availMb != null) {
    const total = Math.round(m.totalMb), avail = Math.round(m.availMb)
    if (total <= 4600) return low(`${total} MB de RAM no total`)
    if (avail < 2800) return low(`só ${avail} MB livres de ${total} MB`)
    const reason = `${avail} MB livres de ${total} MB`
    if (avail >= 6000) return { tier: 'high', heavyOk: true, maxThreads: threads, exportSide: 16384, releaseMs: 45000, reason }
    return mid(reason)
  }
  const g = m.deviceMemoryGb
  if (g != null && g <= 4) return low(`o navegador informa ${brNumber(g)} GB`)
  return mid(g == null ? 'o navegador não informa a memória' : `o navegador informa ${brNumber(g)} GB`)
}

export function engineOrder(p: MachineProfile): EngineId[] {
  if (p.tier === 'low') return ['light', 'portrait']
  if (p.heavyOk) return ['general', 'standard', 'light']
  return ['standard', 'light', 'portrait']
}

/** The tallest of 1..3 confident faces (score ≥ 0.85), or none. */
function tallestFace(faces: readonly FaceBox[]): FaceBox | null {
  const sure = faces.filter((f) => f.score >= 0.85)
  if (sure.length === 0 || sure.length > 3) return null
  return sure.reduce((best, f) => (f.y1 - f.y0 > best.y1 - best.y0 ? f : best))
}

export function portraitFace(faces: readonly FaceBox[]): FaceBox | null {
  const f = tallestFace(faces)
  return f && f.y1 - f.y0 >= 0.12 ? f : null
}

/** The face the mask repairs protect. */
export function protectedFace(faces: readonly FaceBox[]): FaceBox | null {
  const f = tallestFace(faces)
  return f && f.y1 - f.y0 >= 0.05 ? f : null
}

export function decideEngine(mode: CutMode, faces: readonly FaceBox[], flat: FlatCut | null, profile: MachineProfile): EngineDecision {
  const order = engineOrder(profile)
  const p = portraitFace(faces)
  const faceText = p
    ? `rosto ${Math.round((p.y1 - p.y0) * 100)} % da altura, confiança ${p.score.toFixed(2)}`
    : `${faces.length} rosto(s) sem porte de retrato`
  const without = (id: EngineId) => order.filter((e) => e !== id)
  switch (mode) {
    case 'people':
      return { engine: 'portrait', fallbacks: without('portrait'), reason: 'escolhido: pessoas e cabelos' }
    case 'objects':
      return { engine: order[0], fallbacks: order.slice(1), reason: `escolhido: objetos e produtos (${profile.reason})` }
    case 'eco':
      if (flat) return { engine: 'color', fallbacks: ['light'], reason: 'econômico: arte chapada, remoção por cor' }
      if (p) return { engine: 'portrait', fallbacks: ['light'], reason: `econômico: ${faceText}` }
      return { engine: 'light', fallbacks: ['portrait'], reason: 'econômico: sem rosto, modelo leve' }
    case 'auto':
      if (flat) return { engine: 'color', fallbacks: order, reason: `arte chapada em fundo uniforme (${Math.round(flat.removedShare * 100)} % de fundo)` }
      if (p) return { engine: 'portrait', fallbacks: without('portrait'), reason: faceText }
      return { engine: order[0], fallbacks: order.slice(1), reason: `${faceText}; ${profile.reason}` }
  }
}
