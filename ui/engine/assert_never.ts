export function assertNever(value: never): never {
  throw new Error(`assertNever: caso inesperado ${JSON.stringify(value)}`)
}
