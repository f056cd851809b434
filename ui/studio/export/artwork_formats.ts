// The two files of the artwork itself: the print PNG (offered by the image tool) and the halftone's
// SVG (offered by the halftone tool). The runs are reached through `import()`: they read the current
// image, which the store owns, and the store reads these definitions.
import type { Studio } from '../document/studio'
import type { ExportFormat } from '../tools/tool'
import { draftSpec } from './export_spec'
import { exportFacts, halftoneSvgTexts, printPngTexts, type ExportFacts, type FormatTexts } from './formats'

const texts = (of: (f: ExportFacts) => FormatTexts) => ({
  label: (s: Studio) => of(exportFacts(s)).label,
  description: (s: Studio) => of(exportFacts(s)).description,
  reason: (s: Studio) => of(exportFacts(s)).reason,
})

export const printPngFormat: ExportFormat = {
  id: 'png',
  ...texts(printPngTexts),
  runLabel: 'Baixar PNG',
  runStatus: 'Gerando o PNG em alta resolução…',
  spec: draftSpec,
  run: async (s, spec) => (await import('./export_runs')).exportPrintPng(s, spec),
}

export const halftoneSvgFormat: ExportFormat = {
  id: 'svg-halftone',
  ...texts(halftoneSvgTexts),
  runLabel: 'Baixar SVG da retícula',
  runStatus: 'Gerando o SVG…',
  spec: draftSpec,
  run: async (s, spec) => (await import('./export_runs')).exportHalftoneSvg(s, spec),
}
