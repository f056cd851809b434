// The tutorial's record and the first-visit tips' list, as kept in the web view's local storage.
// Unreadable values count as absent.
export const TOUR_KEY = 'bv-halftone-tour'
export const TIPS_KEY = 'bv-halftone-tips'
export const TOUR_VERSION = 1

export type TourStatus = 'seen' | 'completed' | 'skipped'
export type TourRecord = Readonly<{ version: number; status: TourStatus; at: string }>

const STATUSES: readonly string[] = ['seen', 'completed', 'skipped']

export function parseTourRecord(text: string | null): TourRecord | null {
  try {
    const v = JSON.parse(text ?? 'null')
    if (!v || typeof v !== 'object' || !Number.isFinite(v.version) || !STATUSES.includes(v.status) || typeof v.at !== 'string')
      return null
    return { version: v.version, status: v.status, at: v.at }
  } catch {
    return null
  }
}

/** The invitation is due when no record of this tutorial version exists. */
export const invitationDue = (r: TourRecord | null) => !r || r.version < TOUR_VERSION

export const tourRecord = (status: TourStatus, now: Date): TourRecord => ({ version: TOUR_VERSION, status, at: now.toISOString() })

export function parseTipsShown(text: string | null): readonly string[] {
  try {
    const v = JSON.parse(text ?? 'null')
    return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []
  } catch {
    return []
  }
}
