// The menu bar's contents and their disabled reasons.
import { describe, expect, it } from 'vitest'
import type { WorkImage } from '../document/artwork'
import { commitVersion, emptyStudio, imageLoaded, type Studio } from '../document/studio'
import { fundoTool } from '../tools/fundo'
import { halftoneTool } from '../tools/halftone'
import { HOME_TOOL } from '../tools/home_tool'
import { cropRecord } from '../tools/recorte_record'
import { cutRecord, EMPTY_RECIPE } from '../tools/fundo_record'
import { toolById } from '../tools/registry'
import { withRecord } from '../tools/tool_record'
import { buildMenus, oneMenu, type MenuContext, type MenuItem } from './menus'

const px = { width: 2, height: 2, data: new Uint8ClampedArray(16) }
const image: WorkImage = { canvas: px, levels: [px], native: { w: 2, h: 2 }, aspect: 1, name: 'a.png', file: new File([], 'a.png'), sample: false, key: 1 }
const noop = () => {}

function ctx(studio: Studio, over: Partial<MenuContext> = {}): MenuContext {
  return {
    studio,
    tool: toolById(studio.stage),
    pending: false,
    panelOpen: true,
    fullScreen: false,
    canExport: true,
    open: noop,
    replace: noop,
    exportNow: noop,
    closeActive: noop,
    removeImage: noop,
    applyTool: noop,
    useOriginal: noop,
    showVersions: noop,
    restoreWithoutRemoval: noop,
    selectTool: noop,
    zoom: noop,
    setPanelOpen: noop,
    toggleFullScreen: noop,
    switchTab: noop,
    renameActive: noop,
    showShortcuts: noop,
    showTour: noop,
    ...over,
  }
}

function find(c: MenuContext, menu: string, label: string): Extract<MenuItem, { kind: 'item' }> {
  const item = buildMenus(c)
    .find((m) => m.label === menu)!
    .items.find((i) => i.kind === 'item' && i.label === label)
  if (!item || item.kind !== 'item') throw new Error(`${menu} → ${label} missing`)
  return item
}

const backgrounds = { choices: [['black', 'Preto'], ['white', 'Branco']] as const, current: 'white', choose: noop }

describe('menus', () => {
  const none = emptyStudio()
  const one = imageLoaded(none, image)

  it.each([
    [none, 'Exibir', 'Ampliar', 'Abra uma imagem primeiro.'],
    [{ ...one, stage: HOME_TOOL } as Studio, 'Exibir', 'Ampliar', 'Abra uma ferramenta com visualizador.'],
    [{ ...one, stage: HOME_TOOL } as Studio, 'Exibir', 'Ampliar', undefined, { viewerShown: true }],
    [{ ...one, stage: fundoTool.id } as Studio, 'Exibir', 'Ampliar', undefined, { viewerShown: true }],
    [{ ...one, stage: halftoneTool.id } as Studio, 'Exibir', 'Fundo da visualização: Preto', undefined, { viewBackgrounds: backgrounds }],
    [{ ...one, stage: fundoTool.id } as Studio, 'Exibir', 'Fundo da visualização: Preto', 'Vale na ferramenta Halftone.', { viewBackgrounds: backgrounds }],
    [{ ...none, stage: halftoneTool.id } as Studio, 'Exibir', 'Fundo da visualização: Preto', 'Abra uma imagem primeiro.', { viewBackgrounds: backgrounds }],
    [one, 'Editar', 'Aplicar ajustes de Imagem', 'Não há ajustes pendentes nesta ferramenta.'],
    [one, 'Editar', 'Usar a imagem original', 'A versão em uso já é a original.'],
    [one, 'Editar', 'Desfazer', 'O desfazer vale na ferramenta Remover fundo, quando há o que desfazer.'],
    [one, 'Editar', 'Refazer', 'O refazer vale na ferramenta Remover fundo, quando há o que refazer.'],
    [none, 'Ajuda', 'Como usar o estúdio', undefined],
    [none, 'Arquivo', 'Remover imagem…', 'Abra uma imagem primeiro.'],
    [none, 'Ferramentas', 'Gang Sheet', undefined],
    [none, 'Ferramentas', 'Halftone', 'Abra uma imagem primeiro.'],
    [none, 'Janela', 'Nenhuma arte aberta', 'Abra uma imagem primeiro.'],
  ] as [Studio, string, string, string | undefined, Partial<MenuContext>?][])('%#: %s → %s', (s, menu, label, reason, over) => {
    expect(find(ctx(s, over), menu, label).disabledReason).toBe(reason)
  })

  it('offers the original once another version is in use, and names the open tool', () => {
    const two = commitVersion(one, withRecord(one.committed, cropRecord, { x: 0.1, y: 0.1, w: 0.5, h: 0.5 }))
    expect(find(ctx(two), 'Editar', 'Usar a imagem original').disabledReason).toBeUndefined()
    expect(find(ctx(two), 'Editar', 'Restaurar imagem sem remoção de fundo').disabledReason).toBe('Nenhum fundo foi removido.')
    const cut = commitVersion(one, withRecord(one.committed, cutRecord, { recipe: EMPTY_RECIPE, applied: true }))
    expect(find(ctx(cut), 'Editar', 'Restaurar imagem sem remoção de fundo').disabledReason).toBeUndefined()
    const cutting = { ...cut, stage: fundoTool.id } as Studio
    expect(find(ctx(cutting, { pending: true }), 'Editar', 'Restaurar imagem sem remoção de fundo').disabledReason).toBe('Aplique ou descarte antes os ajustes do Remover fundo.')
    const ht = { ...two, stage: halftoneTool.id } as Studio
    expect(find(ctx(ht, { pending: true }), 'Editar', 'Aplicar ajustes de Halftone').disabledReason).toBeUndefined()
    expect(find(ctx(ht), 'Ferramentas', 'Halftone').checked).toBe(true)
  })

  it("names the open tool's next undo and redo, and runs them", () => {
    const done: string[] = []
    const tool = {
      ...fundoTool,
      history: { undoLabel: () => 'Remover cor', redoLabel: () => null, undo: () => done.push('undo'), redo: () => done.push('redo') },
    }
    const c = ctx({ ...one, stage: fundoTool.id } as Studio, { tool })
    const undo = find(c, 'Editar', 'Desfazer: Remover cor')
    expect(undo.disabledReason).toBeUndefined()
    undo.run()
    expect(done).toEqual(['undo'])
    expect(find(c, 'Editar', 'Refazer').disabledReason).toBe('O refazer vale na ferramenta Remover fundo, quando há o que refazer.')
  })

  it('lists the update entries in Ajuda, with the badge while an update is published', () => {
    const update = { published: null as string | null, show: noop, check: noop, about: noop, notes: noop }
    const labels = (c: MenuContext) => buildMenus(c).find((m) => m.label === 'Ajuda')!.items.map((i) => (i.kind === 'item' ? i.label : '—'))
    expect(labels(ctx(none, { update }))).toEqual(['Como usar o estúdio', 'Atalhos de teclado', '—', 'Versão instalada e atualizações…', 'Verificar atualizações', 'Notas da versão'])
    const published = ctx(none, { update: { ...update, published: '0.2.0' } })
    expect(labels(published)[3]).toBe('● Atualização disponível: 0.2.0')
    expect(buildMenus(published).find((m) => m.label === 'Ajuda')!.badge).toBe('Atualização 0.2.0 disponível')
    expect(buildMenus(ctx(none, { update })).find((m) => m.label === 'Ajuda')!.badge).toBeUndefined()
  })

  it('gathers every menu under its title in the narrow window\'s one Menu, the badge kept', () => {
    const update = { published: '0.2.0', show: noop, check: noop, about: noop, notes: noop }
    const all = buildMenus(ctx(one, { update }))
    const menu = oneMenu(all)
    expect(menu.label).toBe('Menu')
    expect(menu.badge).toBe('Atualização 0.2.0 disponível')
    expect(menu.items.flatMap((i) => (i.kind === 'heading' ? [i.label] : []))).toEqual(all.map((m) => m.label))
    expect(menu.items.filter((i) => i.kind === 'item').length).toBe(all.reduce((n, m) => n + m.items.filter((i) => i.kind === 'item').length, 0))
  })

  it('gathers the entries of the tools in the Imagem menu, in their order', () => {
    const imagem = buildMenus(ctx(one)).find((m) => m.label === 'Imagem')!
    expect(imagem.items.map((i) => (i.kind === 'item' ? i.label : '—'))).toEqual([
      'Recortar…',
      'Remover fundo…',
      'Tamanho de impressão e resolução…',
      'Ampliar com IA…',
      '—',
      'Substituir a arte desta aba…',
      'Painel Imagem',
    ])
  })

  it('offers the halftone stage\'s backgrounds in Exibir, the one shown checked, and chooses through the stage', () => {
    const chosen: string[] = []
    const c = ctx({ ...one, stage: halftoneTool.id } as Studio, { viewBackgrounds: { ...backgrounds, choose: (id) => chosen.push(id) } })
    expect([find(c, 'Exibir', 'Fundo da visualização: Preto').checked, find(c, 'Exibir', 'Fundo da visualização: Branco').checked]).toEqual([false, true])
    find(c, 'Exibir', 'Fundo da visualização: Preto').run()
    expect(chosen).toEqual(['black'])
  })
})
