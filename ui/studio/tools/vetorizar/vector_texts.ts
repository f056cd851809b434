// The Vetorizar tool's texts that depend on numbers: the file name of the kept vector, its size,
// time and statistics lines, the heavy-result test and the status lines after a run or a download.
import { formatDecimal, formatFixed } from '../../format'
import type { VectoriseStats } from '../../../workers/vectorise_protocol'
import { savedWord } from '../../export/saved_word'

const MIB = 1024 * 1024

/** The artwork's file name as a file-name base: letters, digits, "_" and "-"; at most 80; "arte" when empty. */
export function fileBase(name: string): string {
  const base = name
    .replace(/\.[^.]*$/, '')
    .replace(/[^\p{L}\p{N}_-]+/gu, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 80)
  return base || 'arte'
}

export const vectorFileName = (name: string) => `${fileBase(name)}-vetorizado.svg`

/** "1,5 MB" from 1 MiB up, else "12 KB" (at least 1). */
export function fileSize(bytes: number): string {
  if (bytes >= MIB) return `${formatFixed(bytes / MIB, 1)} MB`
  return `${Math.max(1, Math.round(bytes / 1024))} KB`
}

export const runTime = (ms: number) => `${formatFixed(ms / 1000, 1)} s`

export const sizeCmText = (w: number, h: number) => `${formatFixed(w, 1)} × ${formatFixed(h, 1)} cm`

/** More than 15,000 paths or 8 MiB of text. */
export const isHeavy = (stats: VectoriseStats) => stats.paths > 15_000 || stats.bytes > 8 * MIB

const counts = (stats: VectoriseStats) => `${formatDecimal(stats.paths, 0)} caminhos, ${formatDecimal(stats.colors, 0)} cores`

export const readyStatus = (stats: VectoriseStats) => `Vetor pronto: ${counts(stats)}. Exporte em Exportar → SVG.`
export const downloadedNotice = (stats: VectoriseStats) => `SVG vetorizado ${savedWord()}: ${counts(stats)}.`
