// Numbers as the studio shows them: Brazilian format, decimal comma, no grouping (sizes and pixel
// counts read better as "2953 × 3691 px"), trailing zeros dropped.

/** `n` with at most `maxDecimals` decimals and a decimal comma. */
export function formatDecimal(n: number, maxDecimals = 2): string {
  if (!Number.isFinite(n)) return '—'
  const fixed = n.toFixed(maxDecimals)
  const trimmed = fixed.includes('.') ? fixed.replace(/0+$/, '').replace(/\.$/, '') : fixed
  return (trimmed === '-0' ? '0' : trimmed).replace('.', ',')
}

/** Exactly `decimals` decimals with a comma ("1,0"). */
export function formatFixed(n: number, decimals: number): string {
  return n.toFixed(decimals).replace('.', ',')
}
