// The word for a finished export: in the desktop window the save dialog wrote the file where the user
// chose ("salvo"); a browser downloads it ("baixado").
import { isHost } from '../../platform/host'

export const savedWord = (): 'salvo' | 'baixado' => (isHost() ? 'salvo' : 'baixado')
