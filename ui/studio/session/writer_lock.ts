// The single-writer lock: one window of the application writes and restores the session; the others
// are readers until the writer closes, when the oldest waiting reader takes over.
export const WRITER_LOCK = 'kolmipro-session-writer'
export const LOCK_RETRY_MS = 120
export const LOCK_PATIENCE_MS = 2500

export type Role = 'writer' | 'reader'
type Locks = Pick<LockManager, 'request'>

const sleep = (ms: number) => new Promise((ok) => setTimeout(ok, ms))

/** Asks for the lock; a reader is told through `onTakeover` when it becomes the writer. The lock is
 *  held until the window closes. */
export async function claimWriter(onTakeover: () => void, locks: Locks | undefined = globalThis.navigator?.locks): Promise<Role> {
  if (!locks) return 'writer'
  const start = Date.now()
  for (;;) {
    let granted: boolean
    try {
      granted = await new Promise<boolean>((answer, fail) => {
        locks
          .request(WRITER_LOCK, { ifAvailable: true }, (lock) => {
            answer(!!lock)
            return lock ? new Promise<never>(() => {}) : undefined
          })
          .catch(fail)
      })
    } catch {
      return 'writer' // a lock service that fails does not keep the studio from saving
    }
    if (granted) return 'writer'
    if (Date.now() - start >= LOCK_PATIENCE_MS) break
    await sleep(LOCK_RETRY_MS)
  }
  void locks
    .request(WRITER_LOCK, () => {
      onTakeover()
      return new Promise<never>(() => {})
    })
    .catch(() => {})
  return 'reader'
}
