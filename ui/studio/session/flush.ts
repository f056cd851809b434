// Flush all: every active session writer (the tab session, the tools' own sessions) registers how to
// save at once; the updater runs them all before installing.
import { state } from '../store'

const flushers = new Set<() => Promise<boolean>>()

/** Registers a writer's flush while it is active; returns the unregister. */
export function registerFlush(flush: () => Promise<boolean>): () => void {
  flushers.add(flush)
  return () => flushers.delete(flush)
}

/** True only when every registered writer saved. Open tabs with no writer to save them is a failure. */
export async function flushAll(): Promise<boolean> {
  if (!flushers.size) return state.peek().tabs.length === 0
  const done = await Promise.all([...flushers].map((f) => f().catch(() => false)))
  return done.every(Boolean)
}

// The desktop host calls this when its window is closed and waits for it (within a time limit)
// before the window goes, so the open tabs are written and come back on the next start.
;(globalThis as { __kolmiproFlushSession?: () => Promise<boolean> }).__kolmiproFlushSession = flushAll
