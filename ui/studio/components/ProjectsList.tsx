// The saved projects shown in the empty viewer.
import { dayMonthTime } from '../projects/project_doc'
import { openProject, projectList, removeProject, unreadableProjects } from '../projects/projects'
import { HERE } from '../../platform/where'

/** The projects saved here (this computer or this browser), shown in the empty viewer; hidden when there are none. */
export function ProjectsList() {
  const list = projectList.value
  const skipped = unreadableProjects.value
  if (!list.length && !skipped) return null
  return (
    <section class="projects" aria-label={`Projetos salvos ${HERE}`}>
      <h2>Projetos salvos {HERE}</h2>
      <ul>
        {list.map((p) => (
          <li key={p.id}>
            <button class="project-open" onClick={() => void openProject(p.id)}>
              <span class="project-name">{p.auto ? 'Continuar de onde parou' : p.name}</span>
              <span class="project-when">
                {p.auto ? `${p.name} · ` : ''}salvo {dayMonthTime(new Date(p.savedAt))}
              </span>
            </button>
            <button class="project-delete" title={p.auto ? 'Excluir o rascunho' : `Excluir ${p.name}`} aria-label={p.auto ? 'Excluir o rascunho' : `Excluir ${p.name}`} onClick={() => void removeProject(p.id)}>
              ×
            </button>
          </li>
        ))}
      </ul>
      {skipped > 0 && <p class="note">{skipped === 1 ? 'Um projeto salvo não pôde ser lido e foi ignorado.' : `${skipped} projetos salvos não puderam ser lidos e foram ignorados.`}</p>}
    </section>
  )
}
