// The colour lists of the halftone: the shirt colours (the fabric reference and the mockup draw from
// it), the dot inks of the "mono" mode and the removal swatches; and the WCAG luminance the panel's
// warnings compare.

export type ShirtColor = Readonly<{ name: string; hex: string; fabric: string }>
export type Swatch = Readonly<{ name: string; hex: string }>

const shirt = (name: string, hex: string, fabric = hex): ShirtColor => Object.freeze({ name, hex, fabric })

/** `fabric` is the colour the fabric replaces when the removal colour follows the shirt. */
export const shirtColors: readonly ShirtColor[] = Object.freeze([
  shirt('Branca', '#f3f3f1', '#ffffff'),
  shirt('Preta', '#151517', '#000000'),
  shirt('Vermelha', '#c9202b'),
  shirt('Azul royal', '#1f4fd8'),
  shirt('Azul-marinho', '#16233f'),
  shirt('Verde', '#1f8a4c'),
  shirt('Amarela', '#f2c418'),
  shirt('Laranja', '#ef7a1c'),
  shirt('Rosa', '#e45a98'),
  shirt('Roxa', '#6b3fd0'),
  shirt('Cinza mescla', '#979ca3'),
  shirt('Bege', '#d8c6a6'),
])

const shirtNamed = (name: string) => shirtColors.find((c) => c.name === name)!

/** The fabric reference of the halftone offers only these two. */
export const fabricReferences: readonly Readonly<{ label: string; shirt: ShirtColor }>[] = Object.freeze([
  { label: 'Tecido preto', shirt: shirtNamed('Preta') },
  { label: 'Tecido branco', shirt: shirtNamed('Branca') },
])

const swatch = (name: string, hex: string): Swatch => Object.freeze({ name, hex })

export const inkSwatches: readonly Swatch[] = Object.freeze([
  swatch('Branco', '#ffffff'),
  swatch('Preto', '#000000'),
  swatch('Vermelho', '#e3262e'),
  swatch('Azul', '#1f6fe0'),
  swatch('Amarelo', '#ffd200'),
  swatch('Verde', '#1faa59'),
  swatch('Laranja', '#ff7a00'),
  swatch('Rosa', '#ff4fa0'),
  swatch('Roxo', '#8a4dff'),
  swatch('Ciano', '#20c9f5'),
])

export const removalSwatches: readonly Swatch[] = Object.freeze([
  swatch('Preto', '#000000'),
  swatch('Branco', '#ffffff'),
  swatch('Cinza', '#808080'),
  swatch('Vermelho', '#c9202b'),
  swatch('Azul', '#1f4fd8'),
])

/** Six hex digits with an optional "#" as [r, g, b]; anything else reads as black. */
export function hexRgb(hex: string): [number, number, number] {
  const m = /^#?([0-9a-fA-F]{6})$/.exec(hex.trim())
  if (!m) return [0, 0, 0]
  const v = parseInt(m[1]!, 16)
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255]
}

/** [r, g, b] (0–255) as "#rrggbb". */
export const rgbHex = (r: number, g: number, b: number) => `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('')}`

/** WCAG 2 relative luminance of a hex colour. */
export function relativeLuminance(hex: string): number {
  const lin = (c: number) => {
    const s = c / 255
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4
  }
  const [r, g, b] = hexRgb(hex)
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)
}

/** WCAG contrast ratio of two colours (larger luminance over smaller), 1 to 21. */
export function contrastRatio(a: string, b: string): number {
  const la = relativeLuminance(a)
  const lb = relativeLuminance(b)
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
}
