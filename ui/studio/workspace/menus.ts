// The menu bar's contents as plain data, rebuilt from the studio's state. A disabled item carries
// its reason (shown as a tooltip). Tools add their entries of the "Imagem" menu (`menu`).
import type { Studio } from '../document/studio'
import { cutRecord } from '../tools/fundo_record'
import { TOOLS } from '../tools/registry'
import { recordOf } from '../tools/tool_record'
import type { MenuEntry, ToolDef } from '../tools/tool'
import { HERE } from '../../platform/where'

export type MenuItem =
  | Readonly<{ kind: 'item'; label: string; shortcut?: string; checked?: boolean; disabledReason?: string; run: () => void }>
  | Readonly<{ kind: 'separator' }>
  | Readonly<{ kind: 'heading'; label: string }>
/** `badge` stands beside the menu's title (the update published, on "Ajuda"). */
export type Menu = Readonly<{ label: string; items: readonly MenuItem[]; badge?: string }>

/** What the menus act through; the shell passes its actions in. */
export type MenuContext = Readonly<{
  studio: Studio
  tool: ToolDef
  pending: boolean
  panelOpen: boolean
  fullScreen: boolean
  canExport: boolean
  /** Why "Exportar…" is off with the open tool (one not in this version yet), if it is. */
  exportSoon?: string
  /** A zoom viewer is on screen (Exibir's zoom entries act on it, whichever tool shows it). */
  viewerShown?: boolean
  open: () => void // a file in a new tab when an image is open
  replace: () => void
  exportNow: () => void
  closeActive: () => void
  removeImage: () => void
  applyTool: () => void
  useOriginal: () => void
  showVersions: () => void
  /** "Restaurar imagem sem remoção de fundo". */
  restoreWithoutRemoval: () => void
  selectTool: (id: ToolDef['id']) => void
  zoom: (what: 'in' | 'out' | 'fit') => void
  setPanelOpen: (open: boolean) => void
  toggleFullScreen: () => void
  switchTab: (id: number) => void
  renameActive: () => void
  showShortcuts: () => void
  showTour: () => void // "Como usar o estúdio"
  openCheck?: () => void // "KolmiCheck (pré-impressão)…"
  saveProject?: () => void // "Salvar projeto neste computador" (or "neste navegador")
  /** Exibir's "Fundo da visualização: …" entries: the halftone stage's backgrounds, the one shown,
   *  and the choice (offered while the halftone tool is open). */
  viewBackgrounds?: Readonly<{ choices: readonly (readonly [string, string])[]; current: string; choose: (id: string) => void }>
  /** "Apagar trabalhos guardados…": the session and the saved projects kept in this profile. */
  clearStored?: () => void
  /** The updater's entries of "Ajuda": the published version, if any, the about dialog, an asked
   *  check and the release notes. */
  update?: Readonly<{ published: string | null; show: () => void; check: () => void; about: () => void; notes: () => void }>
}>

const NO_IMAGE = 'Abra uma imagem primeiro.'

const imageMenuEntries = (group: MenuEntry['group']) =>
  TOOLS.flatMap((t) => (t.menu ?? []).filter((e) => e.group === group).map((e) => ({ ...e, tool: t.id }))).sort((a, b) => a.order - b.order)
const EDIT_ENTRIES = imageMenuEntries('edit')
const PANEL_ENTRIES = imageMenuEntries('panel')
const sep: MenuItem = { kind: 'separator' }

const backgroundItems = (b: NonNullable<MenuContext['viewBackgrounds']>, disabledReason: string | undefined): MenuItem[] =>
  b.choices.map(([id, label]) => ({ kind: 'item', label: `Fundo da visualização: ${label}`, run: () => b.choose(id), checked: b.current === id, disabledReason }))

export function buildMenus(c: MenuContext): readonly Menu[] {
  const s = c.studio
  const img = !!s.image
  const ownArea = !!c.tool.ownsArea
  const needImage = img ? undefined : NO_IMAGE
  const item = (label: string, run: () => void, extra: Partial<Extract<MenuItem, { kind: 'item' }>> = {}): MenuItem => ({ kind: 'item', label, run, ...extra })
  const viewerless = !img ? NO_IMAGE : c.viewerShown ? undefined : 'Abra uma ferramenta com visualizador.'
  const versions = s.versions
  const undoText = c.tool.history?.undoLabel() ?? null
  const redoText = c.tool.history?.redoLabel() ?? null
  return [
    {
      label: 'Arquivo',
      items: [
        item('Abrir imagem…', c.open, { shortcut: 'Ctrl+O' }),
        sep,
        ...(c.saveProject ? [item(`Salvar projeto ${HERE}`, c.saveProject, { shortcut: 'Ctrl+S', disabledReason: needImage })] : []),
        item('Exportar…', c.exportNow, { disabledReason: c.exportSoon ?? (!img && !ownArea ? NO_IMAGE : c.canExport ? undefined : 'Envie uma imagem para baixar.') }),
        sep,
        s.tabs.length > 1 ? item('Fechar esta arte', c.closeActive, { shortcut: 'Ctrl+W' }) : item('Remover imagem…', c.removeImage, { disabledReason: needImage }),
        ...(c.clearStored ? [sep, item('Apagar trabalhos guardados…', c.clearStored)] : []),
      ],
    },
    {
      label: 'Editar',
      items: [
        item(undoText ? `Desfazer: ${undoText}` : 'Desfazer', () => c.tool.history?.undo(), {
          shortcut: 'Ctrl+Z',
          disabledReason: undoText === null ? 'O desfazer vale na ferramenta Remover fundo, quando há o que desfazer.' : undefined,
        }),
        item(redoText ? `Refazer: ${redoText}` : 'Refazer', () => c.tool.history?.redo(), {
          shortcut: 'Ctrl+Y',
          disabledReason: redoText === null ? 'O refazer vale na ferramenta Remover fundo, quando há o que refazer.' : undefined,
        }),
        sep,
        item(`Aplicar ajustes de ${c.tool.title}`, c.applyTool, { disabledReason: c.pending ? undefined : 'Não há ajustes pendentes nesta ferramenta.' }),
        item('Restaurar imagem sem remoção de fundo', c.restoreWithoutRemoval, {
          disabledReason: !recordOf(s.committed, cutRecord).applied
            ? 'Nenhum fundo foi removido.'
            : c.pending && c.tool.id === 'fundo'
              ? 'Aplique ou descarte antes os ajustes do Remover fundo.'
              : undefined,
        }),
        item('Usar a imagem original', c.useOriginal, {
          disabledReason: !versions ? NO_IMAGE : versions.active === versions.list[0].id ? 'A versão em uso já é a original.' : undefined,
        }),
        item('Versões da imagem…', c.showVersions, { disabledReason: needImage }),
      ],
    },
    {
      label: 'Imagem',
      items: [
        ...EDIT_ENTRIES.map((e) =>
          item(
            e.label,
            () => {
              c.selectTool(e.tool)
              e.reveal?.()
            },
            { disabledReason: needImage },
          ),
        ),
        sep,
        item('Substituir a arte desta aba…', c.replace, { disabledReason: needImage }),
        ...PANEL_ENTRIES.map((e) => item(e.label, () => c.selectTool(e.tool))),
      ],
    },
    {
      label: 'Ferramentas',
      items: [
        ...TOOLS.map((t) =>
          item(t.label, () => c.selectTool(t.id), { checked: s.stage === t.id, disabledReason: img || t.worksWithoutImage ? undefined : NO_IMAGE }),
        ),
        ...(c.openCheck ? [sep, item('KolmiCheck (pré-impressão)…', c.openCheck, { disabledReason: needImage })] : []),
      ],
    },
    {
      label: 'Exibir',
      items: [
        item('Ampliar', () => c.zoom('in'), { shortcut: '+', disabledReason: viewerless }),
        item('Reduzir', () => c.zoom('out'), { shortcut: '−', disabledReason: viewerless }),
        item('Ajustar à tela', () => c.zoom('fit'), { shortcut: '0', disabledReason: viewerless }),
        sep,
        ...(c.viewBackgrounds ? backgroundItems(c.viewBackgrounds, c.tool.id === 'halftone' ? needImage : 'Vale na ferramenta Halftone.') : []),
        ...(c.viewBackgrounds ? [sep] : []),
        item('Painel de controles', () => c.setPanelOpen(!c.panelOpen), { checked: c.panelOpen, disabledReason: ownArea ? 'Esta ferramenta ocupa o painel.' : undefined }),
        item('Tela cheia', c.toggleFullScreen, { checked: c.fullScreen }),
      ],
    },
    {
      label: 'Janela',
      items: s.tabs.length
        ? [
            ...s.tabs.map((t) => item(t.name, () => c.switchTab(t.id), { checked: t.id === s.activeTab })),
            sep,
            item('Renomear a arte atual…', c.renameActive, { shortcut: 'F2' }),
            item('Abrir outra arte em nova aba…', c.open),
          ]
        : [item('Nenhuma arte aberta', () => {}, { disabledReason: NO_IMAGE }), item('Abrir imagem…', c.open)],
    },
    {
      label: 'Ajuda',
      badge: c.update?.published ? `Atualização ${c.update.published} disponível` : undefined,
      items: [
        item('Como usar o estúdio', c.showTour),
        item('Atalhos de teclado', c.showShortcuts, { shortcut: '?' }),
        ...(c.update
          ? [
              sep,
              ...(c.update.published ? [item(`● Atualização disponível: ${c.update.published}`, c.update.show)] : []),
              item('Versão instalada e atualizações…', c.update.about),
              item('Verificar atualizações', c.update.check),
              item('Notas da versão', c.update.notes),
            ]
          : []),
      ],
    },
  ]
}

/** The narrow window's one "Menu": every menu's items under its title, the badges kept. */
export function oneMenu(menus: readonly Menu[]): Menu {
  return {
    label: 'Menu',
    badge: menus.find((m) => m.badge)?.badge,
    items: menus.flatMap((m, i): MenuItem[] => [...(i ? [sep] : []), { kind: 'heading', label: m.label }, ...m.items]),
  }
}
