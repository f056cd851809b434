import { describe, expect, it } from 'vitest'
import { diagnosticsLine, draftsLabel, draftTitle, progressOf, statusLines, type StatusFacts } from './cut_texts'

const facts = (f: Partial<StatusFacts>): StatusFacts => ({ cuts: true, enhanced: false, share: 42, hasCut: true, inUse: false, declined: false, pending: true, ...f })

describe('removal tool texts', () => {
  it.each([
    [facts({}), 'Fundo removido · 42% da imagem saiu', 'Ainda não aplicado ao trabalho: use “Aplicar ao trabalho”, abaixo da imagem.', null],
    [facts({ pending: false }), 'Fundo removido · 42% da imagem saiu', 'Remoção ainda não aplicada ao trabalho.', null],
    [facts({ inUse: true, enhanced: true }), 'Fundo removido · 42% da imagem saiu · melhorada', 'Fundo removido em uso', 'Usar a imagem original'],
    [facts({ declined: true }), 'Fundo removido · 42% da imagem saiu', 'Usando a imagem original.', 'Usar o fundo removido'],
    [facts({ cuts: false, enhanced: true, declined: true }), 'Imagem melhorada (sem remoção de fundo)', 'Usando a imagem original.', 'Usar a imagem melhorada'],
    [facts({ cuts: false, inUse: true, enhanced: true }), 'Imagem melhorada (sem remoção de fundo)', 'Imagem melhorada em uso', 'Usar a imagem original'],
    [facts({ cuts: false, hasCut: false }), 'Imagem original (sem remoção de fundo)', null, null],
  ])('status box %#', (f, summary, use, button) => {
    expect(statusLines(f)).toEqual({ summary, use, button })
  })

  it('names drafts, their removal and their swatch', () => {
    const pick = { hex: '#ffffff', seeds: [{ x: 0, y: 0 }], source: 'pick' as const }
    const wand = { hex: '#10a0ff', seeds: [{ x: 0, y: 0 }, { x: 1, y: 1 }], source: 'wand' as const }
    expect([draftsLabel([pick]), draftsLabel([pick, wand]), draftsLabel([wand, wand])]).toEqual([
      'Remover a cor #ffffff',
      'Remover 2 cores selecionadas',
      'Borracha inteligente',
    ])
    expect(draftTitle(wand, true)).toBe('RGB 16, 160, 255 · região (borracha inteligente) · 2 pontos · ativa')
    expect(draftTitle(pick, false)).toBe('RGB 255, 255, 255 · conta-gotas')
  })

  it.each([
    [{ backend: 'cor', threads: 0, ms: 0, engine: 'color', passes: 1 }, 'Última remoção: fundo uniforme, pela cor (sem IA).'],
    [{ backend: 'wasm', threads: 1, ms: 12345, engine: 'light', passes: 1 }, 'Última análise: econômico · processador (1 thread) · 12,3 s.'],
    [{ backend: 'wasm', threads: 2, ms: 0, engine: 'general', passes: 2 }, 'Última análise: objetos e produtos · processador (2 threads) · análise já feita antes · 2 análises (fundo escuro).'],
    [{ backend: 'webgpu', threads: 4, ms: 2000, engine: 'portrait', passes: 1 }, 'Última análise: pessoas e cabelos · placa de vídeo · 2,0 s.'],
  ])('diagnostics line %#', (d, line) => {
    expect(diagnosticsLine(d)).toBe(line)
  })

  it.each([
    [{ kind: 'loading', phase: 'download', loaded: 3 * 1048576, total: 176 * 1048576 }, 'Baixando o modelo de IA… 3 MB de 176 MB (2%)', 2],
    [{ kind: 'loading', phase: 'download', loaded: 0, total: 44 * 1048576 }, 'Baixando o modelo de IA… 0 MB de 44 MB (0%)', 2],
    [{ kind: 'loading', phase: 'verify', loaded: 1, total: 1 }, 'Conferindo o arquivo do modelo…', null],
    [{ kind: 'loading', phase: 'init', loaded: 1, total: 1 }, 'Preparando a IA…', null],
    [{ kind: 'running' }, 'Analisando a imagem…', null],
    [{ kind: 'running', detail: 'Analisando o objeto…' }, 'Analisando o objeto…', null],
  ] as const)('progress %#', (s, text, value) => {
    expect(progressOf(s, false)).toEqual({ text, value })
  })
})
