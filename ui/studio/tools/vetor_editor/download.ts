// The edited vector's file name and the notice after it is saved.

export const downloadName = (base: string, edited: boolean): string => `${base}-vetor${edited ? '-editado' : ''}.svg`

export function downloadNotice(edited: boolean, objects: number, colours: number): string {
  return `${edited ? 'SVG editado baixado' : 'SVG baixado'}: ${objects} objetos, ${colours} cores.`
}
