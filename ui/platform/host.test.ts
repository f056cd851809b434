// The host bridge, with and without the native host.
import { afterEach, describe, expect, it, vi } from 'vitest'
import { isHost, modelBaseUrl, systemMemory, updateCheck, updateDownload, appVersion, type UpdateEvent } from './host'

type Global = { webkit?: unknown; location?: unknown; __kolmiproHostEvent?: (channel: number, event: UpdateEvent) => void }
const g = globalThis as Global

// The host's handler as the page sees it: each postMessage resolves or rejects like the host.
function installHost(answer: (message: { command: string; args: Record<string, unknown> }) => unknown) {
  const sent: { command: string; args: Record<string, unknown> }[] = []
  g.webkit = { messageHandlers: { kolmipro: { postMessage: async (m: never) => { sent.push(m); return answer(m) } } } }
  return sent
}

afterEach(() => {
  delete g.webkit
  vi.unstubAllGlobals()
})

describe('without the host', () => {
  it('falls back: no memory figure, no updater, models from the page server', async () => {
    vi.stubGlobal('location', { href: 'http://127.0.0.1:5173/studio/index.html' })
    expect(isHost()).toBe(false)
    expect(await systemMemory()).toBeNull()
    expect(await appVersion()).toBeNull()
    await expect(updateCheck()).rejects.toThrow('sem host')
    expect(modelBaseUrl()).toBe('http://127.0.0.1:5173/models/')
  })
})

describe('inside the host', () => {
  it('sends {command, args} and passes the host error text through unchanged', async () => {
    const sent = installHost(({ command }) => {
      if (command === 'system_memory') return { total_mb: 16384, avail_mb: 3072 }
      throw new Error('error sending request: connect error: refused')
    })
    expect(isHost()).toBe(true)
    expect(modelBaseUrl()).toBe('kpmodels://models/')
    expect(await systemMemory()).toEqual({ total_mb: 16384, avail_mb: 3072 })
    await expect(updateCheck()).rejects.toThrow('error sending request: connect error: refused')
    expect(sent).toEqual([{ command: 'system_memory', args: {} }, { command: 'update_check', args: {} }])
  })

  it('routes progress events to the download that asked, by channel', async () => {
    const sent = installHost(({ args }) => {
      const channel = args.channel as number
      g.__kolmiproHostEvent?.(channel, { event: 'Started', data: { contentLength: null } })
      g.__kolmiproHostEvent?.(channel + 1, { event: 'Finished' })  // someone else's channel
      g.__kolmiproHostEvent?.(channel, { event: 'Finished' })
      return { bytes: 1, chunks: 1, events: 2, requestedAt: 1, firstByteAt: 1, receivedAt: 1, verifiedAt: 1 }
    })
    const events: UpdateEvent[] = []
    const report = await updateDownload((e) => events.push(e), 0)
    expect(report.events).toBe(2)
    expect(events).toEqual([{ event: 'Started', data: { contentLength: null } }, { event: 'Finished' }])
    expect(sent[0]).toEqual({ command: 'update_download', args: { channel: sent[0].args.channel, progressMs: 0 } })
    await updateDownload(() => {})
    expect(sent[1].args).not.toHaveProperty('progressMs')  // the host's own default interval
  })
})
