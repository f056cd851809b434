// The Vetorizar tool's panel: the vectorise controls above the vector editor's controls.
import { VectorEditPanel } from '../vetor_editor/VectorEditPanel'
import { VectorisePanel } from './VectorisePanel'

export function VetorizarPanel() {
  return (
    <>
      <VectorisePanel />
      <VectorEditPanel />
    </>
  )
}
