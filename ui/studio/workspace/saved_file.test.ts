// The note after saving names the file and its folder.
import { describe, expect, it } from 'vitest'
import { splitSavedPath } from './saved_file'

describe('splitSavedPath', () => {
  it.each([
    ['/home/ana/Imagens/logo final.png', 'logo final.png', '/home/ana/Imagens'],
    ['/logo.png', 'logo.png', '/'],
    ['/home/ana/entregas/arte-25x30cm-300dpi.png', 'arte-25x30cm-300dpi.png', '/home/ana/entregas'],
  ])('%s', (path, name, folder) => {
    expect(splitSavedPath(path)).toEqual({ path, name, folder })
  })
})
