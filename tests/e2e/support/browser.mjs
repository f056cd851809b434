// Debian's Chromium driven by Playwright, with a fresh profile and no background networking.
import { readlinkSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { after, before } from 'node:test'
import { chromium } from 'playwright-core'

const FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
]

/** The first-start tutorial invitation counts as already seen (so it covers nothing the scenarios
 *  click), unless `tour` asks for a browser that starts like a new user's. */
export const TOUR_SEEN = () => {
  try {
    if (!localStorage.getItem('bv-halftone-tour'))
      localStorage.setItem('bv-halftone-tour', JSON.stringify({ version: 1, status: 'seen', at: '2026-01-01T00:00:00.000Z' }))
  } catch {}
}

export async function launchBrowser(viewport = { width: 1440, height: 900 }, { tour = false } = {}) {
  const dir = await mkdtemp(join(tmpdir(), 'kp-chromium-'))
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: '/usr/bin/chromium',
    args: FLAGS,
    viewport,
    acceptDownloads: true,
  })
  if (!tour) await context.addInitScript(TOUR_SEEN)
  const page = context.pages()[0] ?? (await context.newPage())
  const errors = []
  page.on('pageerror', (e) => errors.push(e))
  return {
    context,
    page,
    errors,
    async close() {
      await context.close()
      await rm(dir, { recursive: true, force: true })
    },
  }
}

/** Chromium on a profile folder that outlives it (the next launch on `profile` finds what the last
 *  one stored); leaving with unsaved work asks first, and the question is accepted. */
export async function launchProfile(profile, viewport = { width: 1440, height: 900 }) {
  const context = await chromium.launchPersistentContext(profile, { executablePath: '/usr/bin/chromium', args: FLAGS, viewport })
  await context.addInitScript(TOUR_SEEN)
  const page = context.pages()[0] ?? (await context.newPage())
  page.on('dialog', (d) => void d.accept())
  return { context, page }
}

/** The process id of the browser running on `profile`, from the profile's lock ("host-pid"). */
export const browserPid = (profile) => Number(readlinkSync(join(profile, 'SingletonLock')).split('-').pop())

/** One server and one browser for a test file: `start` is startServer or startHarness. The returned
 *  object is filled before the first test and closed after the last. */
export function useStudio(start, viewport, options) {
  const s = { server: null, url: '', b: null }
  before(async () => {
    ;({ server: s.server, url: s.url } = await start())
    s.b = await launchBrowser(viewport, options)
  })
  after(async () => {
    await s.b?.close()
    s.server?.close()
  })
  return s
}

/** Opens the studio with nothing stored for it in this browser: no session to bring back, no projects. */
export async function openEmpty(page, url) {
  await page.goto('about:blank')
  const cdp = await page.context().newCDPSession(page)
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'indexeddb,local_storage' })
  await cdp.detach()
  await page.goto(url)
}
