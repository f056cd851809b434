// The default case of an exhaustive switch: reaching it is a programmer error.
export function assertNever(value: never): never {
  throw new Error(`assertNever: caso inesperado ${JSON.stringify(value)}`)
}
