// The list of the shortcuts dialog and the global keys of the studio. Global keys are ignored while
// the focus is in a text field, a list box or editable text, or while a dialog is open.
import { HERE } from '../../platform/where'

export const SHORTCUTS: readonly (readonly [string, string])[] = [
  ['Ctrl+O', 'Abrir imagem (em nova aba)'],
  ['Ctrl+S', `Salvar projeto ${HERE}`],
  ['Ctrl+Z / Ctrl+Y', 'Desfazer / refazer (Remover fundo)'],
  ['+  −  0', 'Ampliar, reduzir e ajustar à tela (com o visualizador em foco)'],
  ['Setas', 'Mover a imagem ampliada (visualizador em foco)'],
  ['← → Home End / F2 / Delete', 'Trocar de aba / renomear / fechar a aba em foco'],
  ['Enter / Esc', 'Aplicar / cancelar o recorte em edição'],
  ['?', 'Mostrar esta lista'],
]

export function ignoresGlobalKeys(target: EventTarget | null): boolean {
  if (document.querySelector('[role=dialog]')) return true
  if (!(target instanceof HTMLElement)) return false
  return target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName) || !!target.closest('[role=listbox]')
}
