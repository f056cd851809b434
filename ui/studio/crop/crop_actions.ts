// The crop editor's actions and its watcher: the editor opens by itself on the whole image once per
// loaded image when the crop tool is opened without a crop, closes when another tool is opened, and
// answers Enter and Escape from anywhere in the studio while it is open.
import { effect } from '@preact/signals'
import { normalizeFrame, type CropFrame } from '../document/crop_frame'
import {
  applyCropFromEditor,
  cancelCrop,
  cancelCropEditor,
  clearCropFrame,
  setCropDraft,
  startCropEditor,
  WHOLE_IMAGE,
} from '../document/crop_edits'
import { commitStage, state, updateStudio } from '../store'
import { cropRecord } from '../tools/recorte_record'
import { ignoresGlobalKeys } from '../workspace/shortcuts'

export const openCropEditor = () => updateStudio(startCropEditor)
export const setDraft = (f: CropFrame) => updateStudio((s) => setCropDraft(s, f))
export const cancelCropEdit = () => void commitStage(cancelCrop)
export const applyCropEdit = () => void commitStage(applyCropFromEditor)

/** "Usar a imagem inteira": the whole image as the draft while editing, else clears the applied crop. */
export function useWholeImage(): void {
  if (state.peek().cropDraft) setDraft(WHOLE_IMAGE) // an action: no subscription
  else commitStage(clearCropFrame)
}

/** The editor applies (Enter) or cancels (Escape). Enter on a button or link keeps its own meaning. */
function onKey(e: KeyboardEvent): void {
  if (e.defaultPrevented || (e.key !== 'Enter' && e.key !== 'Escape')) return
  if (!state.peek().cropDraft || ignoresGlobalKeys(e.target)) return
  if (e.key === 'Enter' && e.target instanceof Element && e.target.closest('button, a')) return
  e.preventDefault()
  if (e.key === 'Enter') applyCropEdit()
  else cancelCropEdit()
}

/** Starts the watcher; returns its dispose. */
export function watchCropEditor(): () => void {
  const opened = new Set<number>() // load keys on which the editor already opened by itself
  let shownKey: number | null = null // the load key the crop tool was last opened on
  const stop = effect(() => {
    const s = state.value
    if (s.stage !== cropRecord.tool) {
      shownKey = null
      // Leaving with an unchanged draft closes the editor silently (a changed one asked first).
      if (s.cropDraft) updateStudio(cancelCropEditor)
      return
    }
    const key = s.image?.key ?? null
    if (key === shownKey) return // only opening the tool (or a new image in it) starts the editor
    shownKey = key
    if (key === null || s.cropDraft || normalizeFrame(s.cropInForce) || opened.has(key)) return
    opened.add(key)
    updateStudio(startCropEditor)
  })
  window.addEventListener('keydown', onKey)
  return () => {
    stop()
    window.removeEventListener('keydown', onKey)
  }
}
