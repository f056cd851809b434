// The interface's entry: renders the studio and starts the saved-projects list and draft and the
// working session and the update checks.
import { render } from 'preact'
import { isHost } from './platform/host'
import { App } from './studio/components/App'
import { startProjects } from './studio/projects/projects'
import { startSession } from './studio/session/session'
import { startUpdates } from './studio/update/update'
import { openSampleWithoutSavedWork } from './studio/start'
import './styles.css'

render(<App />, document.getElementById('app')!)
startProjects()
startSession()
startUpdates()

// The desktop window opens on the sample artwork when there is no saved work, so the studio never
// starts blank; with saved work it opens on the list that continues it. A plain browser (the test
// server) starts on the empty viewer.
if (isHost()) void openSampleWithoutSavedWork()
