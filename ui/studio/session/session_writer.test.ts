// The tab-session writer and reader over an in-memory store: what is stored, skipped, rewritten and
// read back, and how hostile records are refused.
import { describe, expect, it } from 'vitest'
import { applyCrop, setCropDraft, startCropEditor } from '../document/crop_edits'
import { snapshotActive, type ArtworkTab } from '../document/studio'
import { loadedStudio } from '../document/test_studio'
import { cropRecord } from '../tools/recorte_record'
import { recordOf } from '../tools/tool_record'
import { defaultVectoriseSettings, type VectoriseChoice } from '../../vector/settings'
import { readManifest, restoreNotice, skipMessage } from './session_records'
import { createSessionWriter, readSession, type SessionStore } from './session_writer'

function memoryStore(free: number | null = null) {
  const data = new Map<string, unknown>()
  const writes: string[][] = []
  let failNext = false
  const store: SessionStore = {
    get: async (k) => structuredClone(data.get(k)),
    keys: async () => [...data.keys()],
    write: async (put, remove) => {
      if (failNext) {
        failNext = false
        throw new Error('cheio')
      }
      writes.push(put.map((r) => (r as { id: string }).id))
      for (const k of remove) data.delete(k)
      for (const r of put) data.set((r as { id: string }).id, structuredClone(r))
    },
    freeSpace: async () => free,
  }
  return { store, data, writes, failOnce: () => (failNext = true) }
}

const MB = 1024 * 1024
const fileOf = (name: string, size = 8) => new File([new Uint8Array(size)], name, { type: 'image/png' })
const plainTab = (id: number, size = 8): ArtworkTab => ({ id, name: `arte${id}.png`, file: fileOf(`arte${id}.png`, size), state: null, extra: null, dirty: false })

const logoChoice: VectoriseChoice = { settings: { ...defaultVectoriseSettings, kind: 'logo', advanced: { corners: 40, layering: 'cutout' } }, source: 'original' }

/** A tab with a committed crop and Vetorizar settings, as the studio snapshots it. */
function croppedTab(): ArtworkTab {
  const s = applyCrop(setCropDraft(startCropEditor(loadedStudio()), { x: 0.25, y: 0.25, w: 0.5, h: 0.5 })).studio
  return snapshotActive({ ...s, vectorise: logoChoice }).tabs[0]
}

describe('session writer', () => {
  it('stores file and snapshot together, reads them back, and rewrites nothing unchanged', async () => {
    const m = memoryStore()
    const w = createSessionWriter(m.store, 'e1', () => 5)
    const tab = croppedTab()
    const other = plainTab(9)
    expect(await w.save(tab.id, [tab, other])).toEqual({ ok: true, skipped: [], partial: [] })
    expect(m.writes).toEqual([[`file-${tab.id}`, `tab-${tab.id}`], ['file-9'], ['session']])
    const again = m.writes.length
    await w.save(tab.id, [tab, other])
    expect(m.writes.length).toBe(again) // nothing changed: nothing rewritten
    await w.save(tab.id, [tab])
    expect(m.writes.slice(again)).toEqual([['session']]) // the manifest, dropping tab 9's records
    expect(m.data.has('file-9')).toBe(false)
    const back = (await readSession(m.store))!
    expect(back.active).toBe(tab.id)
    expect(back.tabs).toHaveLength(1)
    expect(recordOf(back.tabs[0].state!.records, cropRecord)).toEqual({ x: 0.25, y: 0.25, w: 0.5, h: 0.5 })
    expect(back.tabs[0].extra!.versions!.list).toHaveLength(2)
    expect(back.tabs[0].extra!.vectorise).toEqual(logoChoice)
    expect(back.tabs[0].file.name).toBe('arte.png')
  })

  it('rewrites a snapshot when the bytes of a mask it carries change, and only then', async () => {
    const m = memoryStore()
    const w = createSessionWriter(m.store, 'e1')
    const s = loadedStudio()
    const withMask = (fill: number) => snapshotActive(s, true, { cut: { mask: new Uint8Array(1 << 20).fill(fill) } }).tabs[0]
    const id = withMask(1).id
    await w.save(id, [withMask(1)])
    const before = m.writes.length
    await w.save(id, [withMask(1)])
    expect(m.writes.length).toBe(before)
    await w.save(id, [withMask(2)])
    expect(m.writes.slice(before)).toEqual([[`tab-${id}`]])
    expect((m.data.get(`tab-${id}`) as { value: { extra: { cut: { mask: Uint8Array } } } }).value.extra.cut.mask[0]).toBe(2)
  })

  it('skips large files, the 13th tab and tabs without room, and names them', async () => {
    const m = memoryStore()
    const w = createSessionWriter(m.store, 'e1')
    const tabs = [plainTab(1), plainTab(2, 45 * MB), ...Array.from({ length: 12 }, (_, i) => plainTab(3 + i))]
    const r = (await w.save(14, tabs))!
    expect(r.skipped).toEqual([
      { name: 'arte2.png', reason: 'grande' },
      { name: 'arte13.png', reason: 'espaco' },
    ])
    expect(readManifest(m.data.get('session'))!.tabs.map((t) => t.id)).toContain(14)
    expect(skipMessage(r.skipped, [])).toBe(
      'Ao recarregar, estas 2 abas não voltam: “arte2.png” (arquivo grande demais (acima de 40 MB)), “arte13.png” (sem espaço no navegador). Salve o projeto para não perder o trabalho.',
    )
    const tight = createSessionWriter(memoryStore(6 * MB).store, 'e2')
    expect((await tight.save(1, [plainTab(1, MB)]))!.skipped).toEqual([{ name: 'arte1.png', reason: 'espaco' }])
  })

  it('a failed snapshot write keeps the tab as partial; a failed file write skips it', async () => {
    const m = memoryStore()
    const w = createSessionWriter(m.store, 'e1')
    const tab = croppedTab()
    await w.save(tab.id, [tab])
    m.failOnce()
    const changed = { ...tab, state: { ...tab.state!, cfg: { ...tab.state!.cfg, widthCm: 31 } } }
    expect(await w.save(tab.id, [changed])).toEqual({ ok: true, skipped: [], partial: ['arte.png'] })
    m.failOnce()
    expect(await w.save(8, [plainTab(8)])).toEqual({ ok: false, skipped: [{ name: 'arte8.png', reason: 'erro' }], partial: [] })
  })

  it('only the latest of queued saves runs', async () => {
    const w = createSessionWriter(memoryStore().store, 'e1')
    const c = w.save(1, [plainTab(1)])
    const d = w.save(3, [plainTab(3)])
    expect(await c).toBeUndefined()
    expect(await d).toBeDefined()
  })

  it('clear removes the tab session only; adopt keeps the stored files', async () => {
    const m = memoryStore()
    m.data.set('gang', { id: 'gang' })
    const w = createSessionWriter(m.store, 'e1')
    await w.save(1, [plainTab(1)])
    const back = (await readSession(m.store))!
    const next = createSessionWriter(m.store, 'e2')
    next.adopt(back)
    const before = m.writes.length
    await next.save(1, back.tabs)
    expect(m.writes.slice(before).flat()).not.toContain('file-1')
    await next.clear()
    expect([...m.data.keys()]).toEqual(['gang'])
  })
})

describe('reading a stored session', () => {
  const png = new Blob([new Uint8Array(4)], { type: 'image/png' })
  const put = (m: ReturnType<typeof memoryStore>, records: Record<string, unknown>) => {
    for (const [k, v] of Object.entries(records)) m.data.set(k, v)
  }
  it('skips hostile and foreign records and keeps the rest', async () => {
    const m = memoryStore()
    const evil = JSON.parse('{"__proto__": {"polluted": true}, "cfg": {"widthCm": 1e308}}')
    put(m, {
      session: { v: 1, epoch: 'e', active: 7, tabs: [{ id: 1, name: '  Logo  ', fileName: 'logo.png', fileType: 'image/png' }, { id: -1, fileName: 'x' }, { id: 2, fileName: 7 }, { id: 3, fileName: 'sem-arquivo.png' }, { id: 4, fileName: 'velho.png' }, { id: 5, name: 'x'.repeat(300), fileName: 'mal.png' }] },
      'file-1': { id: 'file-1', file: png, epoch: 'e' },
      'tab-1': { id: 'tab-1', epoch: 'e', value: { state: evil, extra: { stage: 'nada', versions: { list: [{ id: 1 }, { id: 1 }] }, crop: { applied: { x: 'a' }, draft: { x: 0.1, y: 0.1, w: 0.5, h: 0.5 } }, vectorise: { settings: { kind: 'photo', advanced: { maxColors: null, speckle: Number.NaN, smoothing: 9, corners: 41 } }, source: 'tudo' } } } },
      'file-4': { id: 'file-4', file: png, epoch: 'outra' },
      'file-5': { id: 'file-5', file: png, epoch: 'e' },
      'tab-5': { id: 'tab-5', epoch: 'e', value: 'quebrado' },
    })
    const s = (await readSession(m.store))!
    expect(s.tabs.map((t) => [t.id, t.name])).toEqual([
      [1, 'Logo'],
      [5, 'x'.repeat(80)],
    ])
    expect(s.active).toBe(1)
    const [logo, bad] = s.tabs
    expect(({} as Record<string, unknown>).polluted).toBeUndefined()
    expect(logo.state!.cfg.widthCm).toBeLessThan(1e6)
    expect(logo.extra).toMatchObject({ stage: 'imagem', versions: null, crop: { applied: null, draft: { x: 0.1, y: 0.1, w: 0.5, h: 0.5 } } })
    expect(logo.extra!.vectorise).toEqual({ settings: { ...defaultVectoriseSettings, kind: 'photo', advanced: { smoothing: 3, corners: 40 } }, source: null })
    expect(bad.state).toBeNull()
    expect(await logo.file.arrayBuffer()).toEqual(await png.arrayBuffer())
  })

  it.each([null, 'x', { v: 2, tabs: [] }, { v: 1, tabs: {} }, { v: 1, tabs: [{ id: 1.5, fileName: 'a' }] }])('no session from %j', (manifest) => {
    expect(readManifest(manifest)).toBeNull()
  })
})

describe('texts', () => {
  it.each([
    [[1, 0], 'A arte da sessão anterior voltou.'],
    [[3, 1], 'As 3 artes da sessão anterior voltaram; 1 não pôde(ram) ser aberta(s).'],
  ] as [[number, number], string][])('restore notice %#', ([n, k], want) => expect(restoreNotice(n, k)).toBe(want))

  it('names three skipped tabs and the partial ones', () => {
    const s = ['a', 'b', 'c', 'd'].map((name) => ({ name, reason: 'erro' as const }))
    expect(skipMessage(s, ['p', 'q'])).toBe(
      'Ao recarregar, estas 4 abas não voltam: “a” (o navegador recusou a gravação), “b” (o navegador recusou a gravação), “c” (o navegador recusou a gravação) e outras. 2 abas voltam sem os ajustes (não coube no navegador). Salve o projeto para não perder o trabalho.',
    )
    expect(skipMessage([], ['p'])).toBe('“p” volta sem os ajustes (não coube no navegador). Salve o projeto para não perder o trabalho.')
    expect(skipMessage([], [])).toBeNull()
  })
})
