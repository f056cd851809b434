// Whether the window is narrow enough for the stacked layout.
import { useEffect, useState } from 'preact/hooks'

/** Below 1024 px the studio stacks its parts vertically. */
export const NARROW_QUERY = '(max-width: 1023px)'

export function useNarrow(): boolean {
  const [narrow, setNarrow] = useState(() => window.matchMedia(NARROW_QUERY).matches)
  useEffect(() => {
    const mq = window.matchMedia(NARROW_QUERY)
    const on = () => setNarrow(mq.matches)
    mq.addEventListener('change', on)
    return () => mq.removeEventListener('change', on)
  }, [])
  return narrow
}
