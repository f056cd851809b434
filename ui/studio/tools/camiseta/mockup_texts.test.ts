import { describe, expect, it } from 'vitest'
import { MOCKUP_H, mockupDoneNotice, mockupPanelLine, shirtName } from './mockup_texts'

describe('mockup texts', () => {
  it.each([
    ['#c9202b', 'vermelha'], // the shirt list's name
    ['#1F4FD8', 'azul royal'],
    ['#e0e0e0', 'branca'], // not in the list: by luminance
    ['#202830', 'preta'],
  ])('names shirt %s "%s"', (hex, name) => expect(shirtName(hex)).toBe(name))

  it('writes the notice and the export panel line', () => {
    expect(MOCKUP_H).toBe(1430)
    expect(mockupDoneNotice(1300, 1430, '#c9202b')).toBe('Mockup baixado: 1300 × 1430 px, camiseta vermelha (visualização, não é arquivo de impressão).')
    expect(mockupPanelLine('#f3f3f1', 'Simulado · não é foto')).toBe('1300 px de largura · camiseta branca · Simulado · não é foto.')
  })
})
