// The tool rail's state: the collapsed preference (kept in local storage and followed across the
// application's windows), the search query and the group filter. One owner: this module.
import { batch, computed, signal } from '@preact/signals'
import { isCollapsed, PREFS_EVENT, RAIL_KEY, readRailPref, WIDE_QUERY, type RailFilter, type RailPref } from './rail'

function readStored(): RailPref | null {
  try {
    return readRailPref(localStorage.getItem(RAIL_KEY))
  } catch {
    return null
  }
}

const stored = signal<RailPref | null>(readStored())
const wide = signal(typeof matchMedia === 'function' && matchMedia(WIDE_QUERY).matches)
const query = signal('')
const filter = signal<RailFilter>('todas')

export const railCollapsed = computed(() => isCollapsed(stored.value, wide.value))
export const railQuery = computed(() => query.value)
export const railFilter = computed(() => filter.value)

export function setRailCollapsed(collapsed: boolean): void {
  const pref: RailPref = collapsed ? 'collapsed' : 'expanded'
  stored.value = pref
  try {
    localStorage.setItem(RAIL_KEY, pref)
  } catch {}
  window.dispatchEvent(new CustomEvent(PREFS_EVENT, { detail: { key: RAIL_KEY } }))
}

export function setRailQuery(text: string): void {
  query.value = text
}

export function setRailFilter(f: RailFilter): void {
  batch(() => {
    filter.value = f
    query.value = ''
  })
}

/** Follows the window's width and the preference as other windows (or parts of this one) change it. */
export function watchRail(): () => void {
  const mq = matchMedia(WIDE_QUERY)
  const onWidth = () => (wide.value = mq.matches)
  const onPrefs = (e: Event) => {
    if (e instanceof StorageEvent && e.key !== RAIL_KEY && e.key !== null) return
    stored.value = readStored()
  }
  mq.addEventListener('change', onWidth)
  window.addEventListener('storage', onPrefs)
  window.addEventListener(PREFS_EVENT, onPrefs)
  return () => {
    mq.removeEventListener('change', onWidth)
    window.removeEventListener('storage', onPrefs)
    window.removeEventListener(PREFS_EVENT, onPrefs)
  }
}
