import { beforeEach, describe, expect, it, vi } from 'vitest'

// Each decode waits for the test to settle it, so the order of arrivals is the test's.
type Pending = { resolve: (v: unknown) => void; reject: (e: Error) => void }
const pending: Pending[] = []
const later = () => new Promise((resolve, reject) => pending.push({ resolve, reject }))
const workImage = (name: string, sample: boolean) => {
  const canvas = { width: 4, height: 2, data: new Uint8ClampedArray(32) }
  return { canvas, levels: [canvas], native: { w: 4, h: 2 }, aspect: 0.5, name, file: sample ? null : new File([], name), sample, key: 0 }
}
vi.mock('./open_image', () => ({ decodeToWorkImage: () => later(), sampleWorkImage: () => later() }))
vi.mock('./samples', () => ({ drawSample: () => ({}), SAMPLE_TITLES: { emblem: 'Exemplo', sphere: 'Esfera' } }))
const stores = { projects: { entries: [] as unknown[] }, session: { tabs: [] as unknown[] } }
vi.mock('./projects/project_db', () => ({ listProjects: async () => stores.projects }))
vi.mock('./session/session_writer', () => ({ readSession: async () => stores.session }))
vi.mock('./session/session_db', () => ({ sessionDb: {} }))

describe('loading the artwork', () => {
  beforeEach(() => {
    vi.resetModules()
    pending.length = 0
  })

  it('an open superseded by the sample leaves the studio showing the sample, not "Abrindo a imagem…" for good', async () => {
    const store = await import('./store')
    const opened = store.openImage(new File([], 'foto.png'))
    const sample = store.loadSample('emblem')
    pending[0].resolve(workImage('foto.png', false))
    expect(await opened).toBe(false)
    expect(store.isLoading.value).toBe(true) // the sample is still on its way
    pending[1].resolve(workImage('Exemplo', true))
    await sample
    expect(store.isLoading.value).toBe(false)
    expect(store.state.value.image?.name).toBe('Exemplo')
  })

  it('removing the artwork while a file opens drops the open and its "Abrindo a imagem…"', async () => {
    const store = await import('./store')
    const opened = store.openImage(new File([], 'foto.png'))
    expect(store.isLoading.value).toBe(true)
    store.removeImage()
    expect(store.isLoading.value).toBe(false)
    pending[0].resolve(workImage('foto.png', false))
    expect(await opened).toBe(false)
    expect(store.state.value.image).toBeNull()
  })

  it('the desktop start does not open the sample over a file the user is opening', async () => {
    const store = await import('./store')
    const { openSampleWithoutSavedWork } = await import('./start')
    const opened = store.openImage(new File([], 'foto.png'))
    await openSampleWithoutSavedWork()
    expect(pending).toHaveLength(1) // no sample asked
    pending[0].resolve(workImage('foto.png', false))
    expect(await opened).toBe(true)
    expect(store.state.value.image?.name).toBe('foto.png')
    expect(store.isLoading.value).toBe(false)
  })
})
