// What the desktop window opens on: the stored session's tabs come back by themselves; saved
// projects (the draft "Continuar de onde parou" first) are listed in the empty viewer; only with
// no saved work at all does the sample open, so the studio never starts blank.
import { listProjects } from './projects/project_db'
import { readSession } from './session/session_writer'
import { sessionDb } from './session/session_db'
import { isLoading, loadSample, state } from './store'

export async function openSampleWithoutSavedWork(): Promise<void> {
  const [projects, session] = await Promise.all([listProjects().catch(() => undefined), readSession(sessionDb).catch(() => undefined)])
  // A store that cannot be read now may hold work (just after the page crashed, say): the sample
  // must not take the place of its restore.
  if (projects === undefined || session === undefined) return
  if (projects?.entries.length || session?.tabs.length) return
  // A file the user opened while the stores were read is on its way: the sample must not replace it.
  if (!state.peek().image && !isLoading.peek()) await loadSample('emblem')
}
