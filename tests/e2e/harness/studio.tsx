import { render } from 'preact'
import type { HalftoneSettings } from '../../../ui/halftone/settings'
import { App } from '../../../ui/studio/components/App'
import { setLiveSettings, state } from '../../../ui/studio/store'
import { storeRecords } from '../../../ui/studio/tools/tool_record'
import '../../../ui/styles.css'

render(<App />, document.getElementById('app')!)

// The halftone's live settings are what its panel will change; tests change them here.
Object.assign(window, {
  kp: {
    setLive: (over: Partial<HalftoneSettings>) => setLiveSettings({ ...state.peek().cfg, ...over }),
    live: () => state.peek().cfg,
    committed: () => storeRecords(state.peek().committed), // each tool's record under its stored name
    versions: () => state.peek().versions?.list.length ?? 0,
  },
})
