// The studio is built from one configuration record; the desktop application uses these values.
export type StudioConfig = Readonly<{
  id: string
  name: string
  emptyTitle: string
  emptyText: string
  shortcuts: boolean // the empty viewer offers tool shortcuts
  vectorEditor: boolean // SVG files open into the vector editor
  printGroupTitle: string
  tourIntro: Readonly<{ title: string; text: string }>
  svgCredit: string
  imageManager: boolean // tabs, versions, saved projects, session
  colorSwatches: boolean
  separateMockupShirt: boolean
  collapsibleRail: boolean
  desktop: boolean // "Exportar" instead of "Baixar"; the header does not repeat the product name
}>

export const desktopConfig: StudioConfig = Object.freeze({
  id: 'kolmipro',
  name: 'KolmiPro Desktop',
  emptyTitle: 'Qual arte vamos criar hoje?',
  emptyText: 'Envie uma imagem e use qualquer ferramenta, na ordem que quiser.',
  shortcuts: true,
  vectorEditor: true,
  printGroupTitle: 'Impressão',
  tourIntro: Object.freeze({
    title: 'Conheça a KolmiPro',
    text: 'Remover fundo, recortar, halftone, vetorizar, editar vetor e mockup — em poucos passos.',
  }),
  svgCredit: 'Criado no KolmiPro',
  imageManager: true,
  colorSwatches: true,
  separateMockupShirt: true,
  collapsibleRail: true,
  desktop: true,
})
