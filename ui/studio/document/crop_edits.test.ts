// The crop tool's edits on the studio: draft, apply, cancel, discard, clear, tabs.
import { describe, expect, it } from 'vitest'
import { loadedStudio } from './test_studio'
import { frameKey } from './crop_frame'
import {
  applyCrop,
  applyCropFromEditor,
  cancelCrop,
  clearCropFrame,
  cropPending,
  discardCrop,
  setCropDraft,
  startCropEditor,
} from './crop_edits'
import { activateVersion, restoreTab, snapshotActive, type Studio } from './studio'
import { cropRecord } from '../tools/recorte_record'
import { recordOf, withRecord } from '../tools/tool_record'
import { versionLabel } from './versions'

const loaded = loadedStudio
const half = { x: 0.25, y: 0.25, w: 0.5, h: 0.5 }

describe('crop editing on the studio', () => {
  it('a whole-image draft is not pending and applies as no crop, adding no version', () => {
    const s = startCropEditor(loaded())
    expect(s.cropDraft).toEqual({ x: 0, y: 0, w: 1, h: 1 })
    expect(cropPending(s)).toBe(false)
    const r = applyCrop(setCropDraft(s, { x: 0.001, y: 0, w: 0.998, h: 1 }))
    expect(r.notice).toBe('Sem recorte: a imagem inteira segue no trabalho.')
    expect(recordOf(r.studio.committed, cropRecord)).toBeNull()
    expect(r.studio.cropDraft).toBeNull()
    expect(r.studio.versions!.list).toHaveLength(1)
    expect(applyCropFromEditor(s).notice).toBe('Sem recorte: a imagem inteira será usada.')
  })

  it('applying a draft commits it, closes the editor and adds a "Recortada" version', () => {
    const s = setCropDraft(startCropEditor(loaded()), half)
    expect(cropPending(s)).toBe(true)
    const r = applyCrop(s)
    expect(r.notice).toBe('Recorte aplicado ao trabalho.')
    expect(applyCropFromEditor(s).notice).toBe('Recorte aplicado.')
    expect(frameKey(recordOf(r.studio.committed, cropRecord))).toBe('0.25000,0.25000,0.50000,0.50000')
    expect(r.studio.cropInForce).toEqual(half)
    expect(r.studio.cropDraft).toBeNull()
    expect(r.studio.versions!.list.map((v) => versionLabel(v.records))).toEqual(['Original', 'Recortada'])
    expect(cropPending(r.studio)).toBe(false)
  })

  it('cancel and discard leave the committed frame; clear commits the whole image', () => {
    const applied = applyCrop(setCropDraft(startCropEditor(loaded()), half)).studio
    const moved = setCropDraft(startCropEditor(applied), { ...half, x: 0.4 })
    for (const op of [cancelCrop, discardCrop]) {
      const r = op(moved)
      expect(r.studio.cropDraft).toBeNull()
      expect(r.studio.cropInForce).toEqual(half)
      expect(r.studio.committed).toBe(applied.committed)
    }
    expect(cancelCrop(moved).notice).toBe('Recorte cancelado: nada foi alterado.')
    const cleared = clearCropFrame(moved)
    expect(cleared.notice).toBe('Recorte removido: a imagem inteira segue no trabalho.')
    expect(recordOf(cleared.studio.committed, cropRecord)).toBeNull()
    expect(cleared.studio.cropInForce).toBeNull()
    expect(cleared.studio.versions!.active).toBe(cleared.studio.versions!.list[0].id) // back to the original
  })

  it('drafts are clamped; the snapshot keeps the draft and a version closes the editor', () => {
    const s = setCropDraft(startCropEditor(loaded()), { x: 0.99, y: -1, w: 0.001, h: 2 })
    expect(s.cropDraft).toEqual({ x: 0.97, y: 0, w: 0.03, h: 1 })
    expect(snapshotActive(s).tabs[0].extra!.crop.draft).toEqual(s.cropDraft)
    const applied = applyCrop(s).studio
    const back = activateVersion(startCropEditor(applied), applied.versions!.list[0].id)
    expect(back.cropDraft).toBeNull()
    expect(back.cropInForce).toBeNull()
  })

  it('restoring a tab brings its crop draft back; a saved state without one closes the editor', () => {
    const editing = setCropDraft(startCropEditor(loaded()), half)
    const tab = snapshotActive(editing).tabs[0]
    const reopened = startCropEditor(loaded()) // the editor opened by itself on the reloaded file
    expect(restoreTab(reopened, tab).cropDraft).toEqual(half)
    const saved = restoreTab(reopened, { ...tab, state: { ...tab.state!, records: withRecord(tab.state!.records, cropRecord, half) }, extra: null })
    expect(saved.cropDraft).toBeNull()
    expect(cropPending(saved)).toBe(false)
  })
})
