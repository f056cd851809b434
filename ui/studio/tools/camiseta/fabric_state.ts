// The simulated shirt's fabric: computed at most once per run (in the mockup worker), forgotten when
// the computation fails so a later request starts it again; listeners are told when it is ready.
import { signal } from '@preact/signals'
import { computeFabricMaps } from './shade_client'

export type Fabric = Readonly<{ scale: number; w: number; h: number; shadow: ImageBitmap; light: ImageBitmap }>

const ready = signal<Fabric | null>(null)
let running: Promise<Fabric | null> | null = null
let listeners: ((f: Fabric) => void)[] = []

/** How long an export waits for the fabric before drawing the plain shading instead. */
export const FABRIC_WAIT_MS = 20_000

function start(): Promise<Fabric | null> {
  running ??= computeFabricMaps().then(
    (r) => {
      const f: Fabric = { scale: r.width / 1000, w: r.width, h: r.height, shadow: r.shadow, light: r.light }
      ready.value = f
      const told = listeners
      listeners = []
      for (const l of told) l(f)
      return f
    },
    (e: unknown) => {
      console.warn('camiseta simulada: tecido não calculado', e)
      running = null // a later request tries again
      return null
    },
  )
  return running
}

/** The fabric, starting its computation when absent (from the interface only). */
export function fabricStart(): Fabric | null {
  if (!ready.value) void start()
  return ready.value
}

/** The fabric if it is ready (never starts it); read in rendering, it re-renders when it arrives. */
export const fabricIfReady = (): Fabric | null => ready.value

/** Calls `cb` (asynchronously) once the fabric exists. */
export function whenFabricReady(cb: (f: Fabric) => void): void {
  const f = ready.peek()
  if (f) queueMicrotask(() => cb(f))
  else listeners.push(cb)
}

/** Starts the computation if needed and waits for it: true when ready, false when it failed or
 *  did not finish within `timeoutMs`. */
export async function waitForFabric(timeoutMs = FABRIC_WAIT_MS): Promise<boolean> {
  if (ready.peek()) return true
  let timer: ReturnType<typeof setTimeout> | undefined
  const late = new Promise<null>((resolve) => (timer = setTimeout(() => resolve(null), timeoutMs)))
  const f = await Promise.race([start(), late])
  clearTimeout(timer)
  return f !== null
}
