// The recoloured garments: at most six, keyed by base id + "|" + lower-case colour; reading one makes
// it the most recent, and adding a seventh drops the one used longest ago.
export const RECOLOR_CACHE_SIZE = 6

export const recolorKey = (baseId: string, hex: string) => `${baseId}|${hex.toLowerCase()}`

export class RecolorCache<T> {
  private readonly items = new Map<string, T>()
  constructor(private readonly max = RECOLOR_CACHE_SIZE) {}

  get(key: string): T | undefined {
    const v = this.items.get(key)
    if (v === undefined) return undefined
    this.items.delete(key)
    this.items.set(key, v)
    return v
  }

  set(key: string, value: T): void {
    this.items.delete(key)
    this.items.set(key, value)
    while (this.items.size > this.max) this.items.delete(this.items.keys().next().value as string)
  }

  delete(key: string): void {
    this.items.delete(key)
  }

  keys(): string[] {
    return [...this.items.keys()]
  }
}
