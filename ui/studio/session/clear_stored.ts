// Clearing every stored artwork (customers' files): the working session, the tools' own session
// records and the saved projects with their copies of the files, all in this profile's database. The
// open tabs stay open; they are stored again only once the work changes.
import { cancelDraft, refreshProjects } from '../projects/projects'
import { clearStoredRecords } from '../projects/project_db'
import { notify, showError } from '../store'
import { forgetSession } from './session'
import { HERE } from '../../platform/where'

export const CLEARED_TEXT = `Trabalhos guardados apagados: nenhuma arte fica guardada ${HERE}.`
export const CLEAR_FAILED_TEXT = `Não foi possível apagar os trabalhos guardados ${HERE} (armazenamento bloqueado). Tente de novo.`

export async function clearStoredWork(): Promise<boolean> {
  try {
    // first every writer stops and finishes what it had under way, then the stores are emptied
    await Promise.all([forgetSession(), cancelDraft()])
    await clearStoredRecords()
  } catch {
    showError(CLEAR_FAILED_TEXT)
    return false
  }
  await refreshProjects()
  notify(CLEARED_TEXT)
  return true
}
