// Colour lists of the halftone tool and the mockup. `fabric` is the colour the fabric replaces
// when the removal colour follows the shirt; the engine resolves it (a shirt colour outside this
// list stands for itself).
export type ShirtColor = Readonly<{ name: string; hex: string; fabric: string }>
export type NamedColor = Readonly<{ name: string; hex: string }>

const shirt = (name: string, hex: string, fabric = hex): ShirtColor => Object.freeze({ name, hex, fabric })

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

const byName = (names: readonly string[]) => Object.freeze(names.map((n) => shirtColors.find((c) => c.name === n)!))

/** The mockup's main swatches, in this order; the other five form the extended palette. */
export const mockupMainShirts = byName(['Preta', 'Branca', 'Vermelha', 'Azul royal', 'Verde', 'Amarela', 'Cinza mescla'])
export const mockupExtendedShirts = Object.freeze(shirtColors.filter((c) => !mockupMainShirts.includes(c)))

/** The halftone's fabric reference offers only black and white fabric. */
export const fabricReferences: readonly NamedColor[] = Object.freeze([
  Object.freeze({ name: 'Tecido preto', hex: '#151517' }),
  Object.freeze({ name: 'Tecido branco', hex: '#f3f3f1' }),
])

const named = (list: [string, string][]) => Object.freeze(list.map(([name, hex]) => Object.freeze({ name, hex })))

export const inkSwatches: readonly NamedColor[] = named([
  ['Branco', '#ffffff'], ['Preto', '#000000'], ['Vermelho', '#e3262e'], ['Azul', '#1f6fe0'],
  ['Amarelo', '#ffd200'], ['Verde', '#1faa59'], ['Laranja', '#ff7a00'], ['Rosa', '#ff4fa0'],
  ['Roxo', '#8a4dff'], ['Ciano', '#20c9f5'],
])
export const inkPickerLabel = 'Escolher outra cor dos pontos'

/** Removal swatches; each is labelled "Remover " plus its lower-case name. */
export const removalSwatches: readonly NamedColor[] = named([
  ['Preto', '#000000'], ['Branco', '#ffffff'], ['Cinza', '#808080'], ['Vermelho', '#c9202b'], ['Azul', '#1f4fd8'],
])
export const removalSwatchLabel = (c: NamedColor) => 'Remover ' + c.name.toLowerCase()
export const removalPickerLabel = 'Escolher outra cor a remover'
