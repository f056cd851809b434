// KolmiCheck's form values and its preview cells.
import { describe, expect, it } from 'vitest'
import { cellFills, FORM_INVALID, parseDecimal, readCheckForm, SEVERITY_FILL } from './check_form'
import type { CheckFinding, CheckReport } from './check_report'

describe('KolmiCheck form', () => {
  it.each<[string, number]>([
    ['25', 25],
    ['12,5', 12.5],
    ['0.3', 0.3],
    [' ,5 ', 0.5],
    ['7,', 7],
    ['1.000,5', NaN],
    ['-1', NaN],
    ['', NaN],
    ['1e3', NaN],
  ])('reads %j as %f', (text, want) => expect(parseDecimal(text)).toBe(want))

  it.each<[string, string, boolean]>([
    ['1000', '5', true],
    ['0,1', '0,01', true],
    ['1000,01', '0,3', false],
    ['0', '0,3', false],
    ['25', '5,1', false],
    ['25', '0', false],
  ])('width %s and detail %s valid: %s', (w, d, ok) => expect(readCheckForm(w, d) !== null).toBe(ok))

  it('has the exact refusal text', () => {
    expect(FORM_INVALID).toBe('Informe uma largura de impressão entre 0,1 e 1000 cm e um menor detalhe entre 0,01 e 5 mm.')
  })
})

describe('KolmiCheck preview cells', () => {
  const finding = (id: CheckFinding['id'], severity: CheckFinding['severity'], cells: number[]): CheckFinding => ({
    id, severity, severityLabel: '', title: '', detail: '', cells,
  })
  const report = {
    findings: [finding('dpi', 'critical', []), finding('halo', 'info', [0, 5]), finding('thin', 'warn', [5, 15]), finding('specks', 'critical', [15])],
  } as unknown as CheckReport

  it('fills each cell with the highest severity listing it', () => {
    const fills = cellFills(report, null)
    expect(fills[0]).toBe(SEVERITY_FILL.info)
    expect(fills[5]).toBe(SEVERITY_FILL.warn)
    expect(fills[15]).toBe(SEVERITY_FILL.critical)
    expect(fills.filter((f) => f !== null)).toHaveLength(3)
  })

  it('fills only the highlighted finding’s cells', () => {
    const fills = cellFills(report, 'thin')
    expect(fills[5]).toBe(SEVERITY_FILL.warn)
    expect(fills[15]).toBe(SEVERITY_FILL.warn)
    expect(fills[0]).toBeNull()
  })
})
