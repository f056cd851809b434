// The real studio in the host window, with GTK in Brazilian Portuguese: the native open dialog (its
// title, image filter, start in the pictures folder, GTK's own labels), the save dialog starting in
// the last folder used, the note after saving (file, folder, "Abrir pasta"), and what the window
// opens on with and without saved work.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { pathToFileURL } from 'node:url'
import { startHost, tempDir } from './host_harness.mjs'

/** A user's home: a pictures folder named in user-dirs.dirs, and a folder of artwork elsewhere. */
function userHome() {
  const home = tempDir('kp-user-')
  mkdirSync(join(home, 'config'), { recursive: true })
  mkdirSync(join(home, 'Imagens'))
  writeFileSync(join(home, 'config', 'user-dirs.dirs'), 'XDG_PICTURES_DIR="$HOME/Imagens"\n')
  const env = {
    HOME: home, XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache'),
    LANG: 'pt_BR.UTF-8', LC_ALL: 'pt_BR.UTF-8', LANGUAGE: 'pt_BR',
  }
  return { home, env }
}

// Opens `path` through the page's button and the native chooser answered by the test channel. The
// channel picks the file in GTK's chooser over its asynchronous folder loading, which now and then
// ends with nothing picked: the open is then tried again (at most three times).
async function openThroughDialog(host, path, name) {
  let first = null // the first chooser shown: what the user met
  for (let attempt = 1; ; attempt++) {
    const shown = host.events.filter((m) => m.event === 'dialog' && m.kind === 'open').length
    await host.request('answer', { kind: 'open', path })
    await host.eval("document.querySelector('.image-panel button.primary').click()")
    first ??= await host.waitEvent((m) => m.event === 'dialog' && m.kind === 'open' && host.events.filter((e) => e.event === 'dialog' && e.kind === 'open').indexOf(m) >= shown)
    try {
      await host.waitFor(`document.querySelector('.image-name')?.textContent === ${JSON.stringify(name)}`, name, 20000)
      return first
    } catch (e) {
      if (attempt === 3) throw e
    }
  }
}

const studio = (env) => startHost({ env, ready: "document.querySelector('.studio') !== null" })

test('open and save dialogs in Portuguese, starting in the pictures folder, then in the last folder used', async () => {
  const { home, env } = userHome()
  const art = join(home, 'trabalhos')
  const out = join(home, 'entregas')
  mkdirSync(art)
  mkdirSync(out)
  execFileSync('convert', ['-size', '300x200', 'gradient:#d33-#36c', join(art, 'logo.png')])
  const host = await studio(env)
  try {
    await host.waitFor("document.querySelector('.image-name')?.textContent.startsWith('Exemplo')", 'the sample (no saved work yet)')

    const open = await openThroughDialog(host, join(art, 'logo.png'), 'logo.png')
    assert.equal(open.title, 'Abrir imagem')
    assert.deepEqual(open.filters, ['Imagens (PNG, JPG, WebP, GIF, SVG)', 'Todos os arquivos'])
    assert.equal(open.filter, 'Imagens (PNG, JPG, WebP, GIF, SVG)')
    assert.equal(open.folder, join(home, 'Imagens'))
    for (const label of ['Abrir', 'Cancelar', 'Nome', 'Tamanho', 'Modificado']) assert.ok(open.texts.includes(label), label)
    for (const english of ['Open', 'Cancel', 'Name', 'Modified']) assert.ok(!open.texts.includes(english), english)

    await host.request('answer', { kind: 'save', path: join(out, 'logo-final.png') })
    await host.eval("document.querySelector('.export-button').click()")
    await host.waitFor("document.querySelector('.export-panel .export-run') !== null", 'the export panel')
    await host.eval("document.querySelector('.export-panel .export-run').click()")
    const save = await host.waitEvent((m) => m.event === 'dialog' && m.kind === 'save', 60000)
    assert.equal(save.title, 'Salvar arquivo')
    assert.equal(save.folder, art) // where the artwork was opened from
    await host.waitFor("document.querySelector('.saved-note') !== null", 'the note after saving')
    assert.ok(existsSync(join(out, 'logo-final.png')))
    const note = await host.eval("return document.querySelector('.saved-note-text').textContent")
    assert.equal(note, `logo-final.png salvo em ${out}`)
    await host.eval("[...document.querySelectorAll('.saved-note button')].find((b) => b.textContent === 'Abrir pasta').click()")
    const shown = await host.waitEvent((m) => m.event === 'folder')
    assert.equal(shown.uri, pathToFileURL(out).href)

    // a folder the page names itself is refused: only folders of files saved here open
    const refused = await host.eval("return window.webkit.messageHandlers.kolmipro.postMessage({ command: 'open_folder', args: { path: '/etc/passwd' } }).then(() => 'aberta', (e) => String(e))")
    assert.match(refused, /não pode ser aberta/)
  } finally {
    await host.stop()
  }
})

test('with saved work the window opens on "Continuar de onde parou", not on the sample', async () => {
  const { home, env } = userHome()
  execFileSync('convert', ['-size', '300x200', 'gradient:#3a3-#36c', join(home, 'Imagens', 'camisa.png')])
  const first = await studio(env)
  try {
    await first.waitFor("document.querySelector('.image-name')?.textContent.startsWith('Exemplo')", 'the sample')
    await openThroughDialog(first, join(home, 'Imagens', 'camisa.png'), 'camisa.png')
    // the draft is stored a few seconds after the last change; then the tabs are closed, so only the draft is left
    await new Promise((r) => setTimeout(r, 6000))
    await first.eval(`
      const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text)
      for (let i = 0; i < 6 && document.querySelector('.image-name'); i++) {
        button('Remover imagem').click()
        await new Promise((r) => setTimeout(r, 300))
        ;[...document.querySelectorAll('.dialog button, [role=dialog] button')].find((b) => b.textContent === 'Remover imagem')?.click()
        await new Promise((r) => setTimeout(r, 500))
      }
      return true`)
    await first.waitFor("document.querySelector('.image-name') === null", 'every artwork removed')
  } finally {
    await first.stop()
  }
  const second = await studio(env)
  try {
    await second.waitFor("document.querySelector('.project-name') !== null", 'the saved projects')
    assert.equal(await second.eval("return document.querySelector('.project-name').textContent"), 'Continuar de onde parou')
    await new Promise((r) => setTimeout(r, 2000))
    assert.equal(await second.eval("return document.querySelector('.image-name')?.textContent ?? null"), null)
  } finally {
    await second.stop()
  }
})

test('on a screen of the minimum size the window fits it', async () => {
  const host = await startHost({ screen: '1024x640', ready: "document.querySelector('.studio') !== null" })
  try {
    const { width, height } = (await host.request('window')).value
    assert.deepEqual([width, height], [1024, 640])
    assert.deepEqual(await host.eval('return [innerWidth, innerHeight]'), [1024, 640])
  } finally {
    await host.stop()
  }
})
