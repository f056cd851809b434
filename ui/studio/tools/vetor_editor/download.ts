// The edited vector's file name and the notice after it is saved.
import { savedWord } from '../../export/saved_word'

export const downloadName = (base: string, edited: boolean): string => `${base}-vetor${edited ? '-editado' : ''}.svg`

export function downloadNotice(edited: boolean, objects: number, colours: number): string {
  return `${edited ? 'SVG editado' : 'SVG'} ${savedWord()}: ${objects} objetos, ${colours} cores.`
}
