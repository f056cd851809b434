import { beforeEach, describe, expect, it, vi } from 'vitest'

const compute = vi.fn()
vi.mock('./shade_client', () => ({ computeFabricMaps: () => compute() }))

describe('simulated fabric', () => {
  beforeEach(() => {
    vi.resetModules()
    compute.mockReset()
  })

  it('an export waiting for it starts the computation and gives up after its time limit', async () => {
    compute.mockReturnValue(new Promise(() => {})) // never answers
    const { waitForFabric, fabricIfReady } = await import('./fabric_state')
    expect(await waitForFabric(30)).toBe(false)
    expect(compute).toHaveBeenCalledTimes(1)
    expect(fabricIfReady()).toBeNull()
  })

  it('a failed computation ends the wait and is tried again by the next request', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {})
    compute.mockRejectedValueOnce(new Error('O worker da camiseta falhou.'))
    const { waitForFabric, whenFabricReady } = await import('./fabric_state')
    expect(await waitForFabric(1000)).toBe(false)
    const told = vi.fn()
    whenFabricReady(told)
    compute.mockResolvedValueOnce({ width: 1250, height: 1375, shadow: 'sombra', light: 'luz' })
    expect(await waitForFabric(1000)).toBe(true)
    expect(compute).toHaveBeenCalledTimes(2)
    expect(told).toHaveBeenCalledWith(expect.objectContaining({ scale: 1.25, w: 1250, h: 1375 }))
    expect(await waitForFabric(1000)).toBe(true) // computed once per run
    expect(compute).toHaveBeenCalledTimes(2)
  })
})
