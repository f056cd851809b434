// The controls panel's preferences, kept in local storage as `kolmipro.workspace`
// {panelW, panelOpen}. A stored record is outside input: anything unreadable counts as absent.
export const WORKSPACE_KEY = 'kolmipro.workspace'
export const PANEL_MIN = 256
export const PANEL_MAX = 560
export const PANEL_DEFAULT = 312
export const PANEL_KEY_STEP = 16

export type WorkspacePrefs = Readonly<{ panelW: number | null; panelOpen: boolean }>

export const clampPanelWidth = (w: number) => Math.round(Math.min(PANEL_MAX, Math.max(PANEL_MIN, w)))

export function parseWorkspacePrefs(text: string | null): WorkspacePrefs {
  let raw: unknown = null
  try {
    raw = text ? JSON.parse(text) : null
  } catch {
    raw = null
  }
  const r = raw && typeof raw === 'object' ? (raw as Record<string, unknown>) : {}
  const w = r.panelW
  return {
    panelW: typeof w === 'number' && Number.isFinite(w) ? clampPanelWidth(w) : null,
    panelOpen: typeof r.panelOpen === 'boolean' ? r.panelOpen : true,
  }
}

/** A forgotten width (double click on the separator) is written without `panelW`. */
export function serializeWorkspacePrefs(p: WorkspacePrefs): string {
  return JSON.stringify(p.panelW === null ? { panelOpen: p.panelOpen } : { panelW: p.panelW, panelOpen: p.panelOpen })
}

export const panelWidth = (p: WorkspacePrefs) => p.panelW ?? PANEL_DEFAULT
