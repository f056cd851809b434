// Hostile SVG texts shared by the browser tests and benchmarks.

/** Nested <use> references doubling at each of 40 levels: 2 KB that expand to 2^40 copies where
 *  references are followed; one plain square besides. */
export function useBomb() {
  let defs = '<path id="l0" d="M0 0h1v1z"/>'
  for (let i = 1; i <= 40; i++) defs += `<g id="l${i}"><use href="#l${i - 1}"/><use href="#l${i - 1}"/></g>`
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><defs>${defs}</defs><use href="#l40"/><path fill="#222" d="M10 10h80v80h-80z"/></svg>`
}

/** A million one-unit squares on a 1000 × 1000 view box (about 25 MB). */
export function millionPaths() {
  const parts = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000">']
  for (let i = 0; i < 1_000_000; i++) parts.push(`<path d="M${i % 1000} ${(i / 1000) | 0}h1v1z"/>`)
  parts.push('</svg>')
  return parts.join('')
}
