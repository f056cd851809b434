/// <reference lib="webworker" />
// The shirt mockup worker ("camiseta"): shading maps of garment images, recolouring and the
// simulated shirt's fabric, off the interface thread.
import { MockupShader } from '../studio/tools/camiseta/mockup_engine'
import type { MockupRequest } from './mockup_protocol'
import { serveRequests } from './serve'

const shader = new MockupShader()
serveRequests<MockupRequest>((req) => shader.handle(req))
