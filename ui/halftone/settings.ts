// The halftone settings record: stored in every artwork version, in the session and in saved
// projects, so its field names are a stored format. Every field is always present.
// Reading a stored record repairs it field by field (never rejects it): values of the wrong type
// fall back to the default, numbers are clamped to the range of their control, unknown enum
// values become the default and colours are normalised to lower-case "#rrggbb", so nothing out of
// range ever reaches the engine or an SVG attribute.

export type HalftoneProcessing = 'selective' | 'black' | 'original' | 'remove' | 'mono' | 'color'
export type DotShape = 'circle' | 'square' | 'diamond' | 'line'
export type BigDotsMode = 'auto' | 'dark' | 'light'
export type RemovalMethod = 'chroma' | 'luma'
export type ColorProtection = 'auto' | 'soft' | 'normal' | 'strong'
export type EdgeProtection = 'off' | 'normal' | 'strong'
export type DotCleanup = 'off' | 'normal' | 'strong'
export type PrintDpi = 150 | 300 | 600 | 1200

export type HalftoneSettings = Readonly<{
  widthCm: number // printed width; the height follows the visible region's aspect
  processing: HalftoneProcessing
  inkColor: string // "#rrggbb", dots of the "mono" mode
  shape: DotShape
  lpi: number // lines per inch; cell pitch 2.54 / lpi cm
  minDotMm: number // smallest printable dot, mm
  detail: number // sharpening ("Nitidez"), mono and color only
  angleDeg: number
  bigDotsMode: BigDotsMode
  contrast: number
  brightness: number
  gamma: number
  dotGain: number // percent
  maxCoverage: number // percent
  saturation: number
  removeBg: boolean
  tolerance: number // percent, background removal
  blackTolerance: number
  dpi: PrintDpi
  shirtColor: string // the fabric the art is prepared for
  followShirt: boolean
  removeColor: string
  method: RemovalMethod
  protection: ColorProtection
  edgeProtection: EdgeProtection
  levelBlack: number // integer 0–254
  levelGamma: number
  levelWhite: number // integer 1–255, always above levelBlack
  transitionOnly: boolean
  fadeMm: number // 20 means unlimited reach
  inkLift: number
  cleanup: DotCleanup
}>

const DEFAULTS: HalftoneSettings = Object.freeze({
  widthCm: 25,
  processing: 'selective',
  inkColor: '#ffffff',
  shape: 'circle',
  lpi: 35,
  minDotMm: 0.15,
  detail: 0.35,
  angleDeg: 45,
  bigDotsMode: 'auto',
  contrast: 0,
  brightness: 0,
  gamma: 1,
  dotGain: 0,
  maxCoverage: 100,
  saturation: 1.1,
  removeBg: false,
  tolerance: 18,
  blackTolerance: 20,
  dpi: 300,
  shirtColor: '#151517',
  followShirt: true,
  removeColor: '#000000',
  method: 'chroma',
  protection: 'auto',
  edgeProtection: 'normal',
  levelBlack: 30,
  levelGamma: 1.2,
  levelWhite: 195,
  transitionOnly: true,
  fadeMm: 6,
  inkLift: 0.15,
  cleanup: 'normal',
})

/** The default record (frozen). */
export const defaultHalftoneSettings: HalftoneSettings = DEFAULTS

type Key = keyof HalftoneSettings
type NumberRule = Readonly<{ min: number; max: number; integer?: boolean }>

// Ranges of the panel's controls. `widthCm` is the exception: the panel offers 3–100 but a stored
// width is valid anywhere in (0, 1000] and is replaced by the default outside it.
export const halftoneNumberRanges: Readonly<Partial<Record<Key, NumberRule>>> = Object.freeze({
  lpi: { min: 10, max: 80 },
  minDotMm: { min: 0, max: 0.5 },
  detail: { min: 0, max: 1 },
  angleDeg: { min: 0, max: 90 },
  contrast: { min: -1, max: 1 },
  brightness: { min: -1, max: 1 },
  gamma: { min: 0.4, max: 2.5 },
  dotGain: { min: 0, max: 40 },
  maxCoverage: { min: 30, max: 100 },
  saturation: { min: 0.5, max: 2 },
  tolerance: { min: 2, max: 60 },
  blackTolerance: { min: 0, max: 100 },
  levelBlack: { min: 0, max: 254, integer: true },
  levelGamma: { min: 0.3, max: 3 },
  levelWhite: { min: 1, max: 255, integer: true },
  fadeMm: { min: 0.5, max: 20 },
  inkLift: { min: 0, max: 1 },
})

export const halftoneEnumValues: Readonly<Partial<Record<Key, readonly (string | number)[]>>> = Object.freeze({
  processing: ['selective', 'black', 'original', 'remove', 'mono', 'color'],
  shape: ['circle', 'square', 'diamond', 'line'],
  bigDotsMode: ['auto', 'dark', 'light'],
  method: ['chroma', 'luma'],
  protection: ['auto', 'soft', 'normal', 'strong'],
  edgeProtection: ['off', 'normal', 'strong'],
  cleanup: ['off', 'normal', 'strong'],
  dpi: [150, 300, 600, 1200],
})

const colorKeys: ReadonlySet<Key> = new Set<Key>(['inkColor', 'shirtColor', 'removeColor'])

const HEX6 = /^#?([0-9a-fA-F]{6})$/

/** Lower-case "#rrggbb" for six hex digits with an optional "#", else null. */
export function normalizeHexColor(value: string): string | null {
  const m = HEX6.exec(value.trim())
  return m ? '#' + m[1]!.toLowerCase() : null
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v))

/** The stored value made valid for `key`, or undefined when it cannot be used. */
function readField(key: Key, stored: unknown): unknown {
  if (typeof stored !== typeof DEFAULTS[key]) return undefined
  if (typeof stored === 'number') {
    if (!Number.isFinite(stored)) return undefined
    const choices = halftoneEnumValues[key]
    if (choices) return choices.includes(stored) ? stored : undefined
    if (key === 'widthCm') return stored > 0 && stored <= 1000 ? stored : undefined
    const rule = halftoneNumberRanges[key]!
    return clamp(rule.integer ? Math.round(stored) : stored, rule.min, rule.max)
  }
  if (typeof stored === 'string') {
    if (colorKeys.has(key)) return normalizeHexColor(stored) ?? undefined
    return halftoneEnumValues[key]!.includes(stored) ? stored : undefined
  }
  return stored // boolean
}

/**
 * A stored record (session, project, version) as a valid settings record. Fields are taken
 * from `defaults` unless the stored value has the default's type and is valid; unknown keys are
 * dropped. A value that is not an object yields the defaults.
 */
export function readStoredHalftoneSettings(
  stored: unknown,
  defaults: HalftoneSettings = DEFAULTS,
): HalftoneSettings {
  const out: Record<string, unknown> = { ...defaults }
  if (stored !== null && typeof stored === 'object' && !Array.isArray(stored)) {
    const record = stored as Record<string, unknown>
    for (const key of Object.keys(DEFAULTS) as Key[]) {
      if (!Object.prototype.hasOwnProperty.call(record, key)) continue
      const value = readField(key, record[key])
      if (value !== undefined) out[key] = value
    }
  }
  return Object.freeze(withLevelOrder(out as HalftoneSettings))
}

/** Keeps `levelWhite` above `levelBlack` (the white point moves, as the panel does). */
function withLevelOrder(s: HalftoneSettings): HalftoneSettings {
  if (s.levelWhite > s.levelBlack) return s
  return { ...s, levelWhite: s.levelBlack + 1 }
}

/**
 * Equal for pending changes: `shirtColor` and `dpi` are output choices, not part of an applied
 * halftone, so they are ignored.
 */
export function halftoneSettingsEqual(a: HalftoneSettings, b: HalftoneSettings): boolean {
  for (const key of Object.keys(DEFAULTS) as Key[]) {
    if (key === 'shirtColor' || key === 'dpi') continue
    if (a[key] !== b[key]) return false
  }
  return true
}

/** "Restaurar ajustes padrão": the defaults, keeping the current width and shirt colour. */
export function restoreHalftoneDefaults(s: HalftoneSettings): HalftoneSettings {
  return Object.freeze({ ...DEFAULTS, widthCm: s.widthCm, shirtColor: s.shirtColor })
}

/** "Ponto de preto": the white point rises to at least v + 1. */
export function setLevelBlack(s: HalftoneSettings, v: number): HalftoneSettings {
  const black = clamp(Math.round(v), 0, 254)
  return { ...s, levelBlack: black, levelWhite: Math.max(s.levelWhite, black + 1) }
}

/** "Ponto de branco": the black point falls to at most v − 1. */
export function setLevelWhite(s: HalftoneSettings, v: number): HalftoneSettings {
  const white = clamp(Math.round(v), 1, 255)
  return { ...s, levelWhite: white, levelBlack: Math.min(s.levelBlack, white - 1) }
}

/** "Tolerância da cor" (0–150): writes the black point and keeps the white point 12 above it. */
export function setColorTolerance(s: HalftoneSettings, v: number): HalftoneSettings {
  const black = clamp(Math.round(v), 0, 150)
  return { ...s, levelBlack: black, levelWhite: Math.max(s.levelWhite, black + 12) }
}

/** A removal colour picked on the art with the eyedropper: it no longer follows the fabric, and a
 *  mode other than "remove" becomes "selective". */
export function pickRemovalColor(s: HalftoneSettings, hex: string): HalftoneSettings {
  return { ...s, followShirt: false, removeColor: hex, processing: s.processing === 'remove' ? 'remove' : 'selective' }
}

/** The print DPIs offered: 1200 only in the desktop window, whose exports are streamed band by band
 *  (a browser's canvas budget would lower it anyway). */
export const printDpiChoices = (desktop: boolean): readonly PrintDpi[] => (desktop ? [150, 300, 600, 1200] : [150, 300, 600])
