/// <reference lib="webworker" />
// Computes the drawn picture's refined matte in a worker and answers its digests.
import { matteDigests } from './cutout_scene'

self.onmessage = async (e: MessageEvent<{ w: number; h: number }>) => self.postMessage(await matteDigests(e.data.w, e.data.h))
