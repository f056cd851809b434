// Saved projects on the interface thread: the list shown in the empty viewer, saving (Ctrl+S), the
// automatic draft 4 s after the last committed change, opening and deleting. One owner: this module.
import { computed, effect, signal } from '@preact/signals'
import { committedState } from '../document/studio'
import type { Committed } from '../tools/tool_record'
import { notify, openWithState, showError, state } from '../store'
import { deleteProject, listProjects, pruneProjects, putProject, readProject } from './project_db'
import { AUTOSAVE_ID, draftName, MAX_PROJECT_FILE_BYTES, newProjectId, projectName, storeArtworkState, type ProjectEntry } from './project_doc'
import { HERE, inDesktop } from '../../platform/where'

export const SAVE_FAILED = inDesktop
  ? 'Não foi possível salvar o projeto neste computador (espaço ou arquivo grande).'
  : 'Não foi possível salvar o projeto neste navegador (espaço, modo privado ou arquivo grande).'
export const OPEN_FAILED = 'Não foi possível abrir este projeto. Ele pode estar corrompido; exclua-o e tente de novo.'
export const AUTOSAVE_DELAY_MS = 4000

const entries = signal<readonly ProjectEntry[]>([])
const skipped = signal(0)
export const projectList = computed(() => entries.value)
/** Stored records that could not be read (shown as one line under the list). */
export const unreadableProjects = computed(() => skipped.value)

let restoring = false
let draftTimer: ReturnType<typeof setTimeout> | undefined
let draftWrite: Promise<unknown> = Promise.resolve()

export async function refreshProjects(): Promise<void> {
  const r = await listProjects().catch(() => null)
  if (!r) return // the list stays as it was; saving still reports its own outcome
  entries.value = r.entries
  skipped.value = r.skipped
}

async function store(id: string, name: string): Promise<boolean> {
  const s = state.peek() // an action: no subscription wanted
  const file = s.image?.file
  if (!file || file.size > MAX_PROJECT_FILE_BYTES) return false
  try {
    const doc = { v: 1, name, savedAt: Date.now(), state: storeArtworkState(committedState(s)), vectorise: s.vectorise } as const
    await putProject({ id, doc, file, fileName: file.name })
    return true
  } catch {
    return false
  }
}

export async function saveProject(): Promise<boolean> {
  const img = state.peek().image
  if (!img?.file) {
    notify('Só dá para salvar um projeto de uma imagem enviada do seu computador (não do exemplo).')
    return false
  }
  if (!(await store(newProjectId(), projectName(img.name, new Date())))) {
    notify(SAVE_FAILED)
    return false
  }
  await pruneProjects().catch(() => {})
  await refreshProjects()
  notify(`Projeto salvo ${HERE} (não vai para a nuvem).`)
  return true
}

export async function openProject(id: string): Promise<boolean> {
  let record = null
  try {
    record = await readProject(id)
  } catch {}
  // A record whose stored file can no longer be read is a broken project, not a bad image.
  if (!record || !(await record.file.slice(0, 1).arrayBuffer().then(() => true, () => false))) {
    showError(OPEN_FAILED)
    return false
  }
  const file = new File([record.file], record.fileName, { type: record.file.type })
  restoring = true
  try {
    return await openWithState(file, record.doc.state, record.doc.vectorise)
  } finally {
    restoring = false
  }
}

export async function removeProject(id: string): Promise<void> {
  await deleteProject(id).catch(() => {})
  await refreshProjects()
}

/** What the automatic draft follows: the image, its committed records and the print width. */
const draftInputs = computed(() => {
  const s = state.value
  return s.image?.file ? { key: s.image.key, widthCm: s.cfg.widthCm, records: s.committed } : null
})
type DraftInputs = NonNullable<typeof draftInputs.value>

/** Records compared value by value, by identity (a recipe is compared by identity anyway). */
const sameRecords = (a: Committed, b: Committed) =>
  Object.keys(a).length === Object.keys(b).length && Object.keys(a).every((k) => a[k].value === b[k]?.value)
const sameDraft = (a: DraftInputs, b: DraftInputs) => a.key === b.key && a.widthCm === b.widthCm && sameRecords(a.records, b.records)

/** Starts the projects list and the automatic draft; returns the dispose. */
export function startProjects(): () => void {
  void refreshProjects()
  let last: DraftInputs | null = null
  const stop = effect(() => {
    const now = draftInputs.value
    const changed = now !== null && (last === null || !sameDraft(now, last))
    last = now
    if (!changed) return
    clearTimeout(draftTimer)
    draftTimer = setTimeout(() => {
      const img = state.peek().image // a timer callback: no subscription wanted
      if (restoring || !img?.file) return
      draftWrite = store(AUTOSAVE_ID, draftName(img.name)).then((ok) => (ok ? refreshProjects() : undefined))
    }, AUTOSAVE_DELAY_MS)
  })
  return () => {
    clearTimeout(draftTimer)
    stop()
  }
}

/** Drops a pending automatic draft (the next committed change makes a new one); resolves when a
 *  draft already being written has finished. */
export function cancelDraft(): Promise<unknown> {
  clearTimeout(draftTimer)
  return draftWrite
}
