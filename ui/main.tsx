import { render } from 'preact'
import { App } from './studio/components/App'
import './styles.css'

render(<App />, document.getElementById('app')!)
