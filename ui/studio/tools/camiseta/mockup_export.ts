// The `png-mockup` export ("Baixar mockup"): the art on the garment in use, with the current
// placement and the presentation backdrop, as a 1300 × 1430 PNG for the customer (not for printing).
import type { Studio } from '../../document/studio'
import type { ExportSpec, RunResult } from '../../export/export_spec'
import { writeExport } from '../../export/export_writer'
import { fabricIfReady, waitForFabric } from './fabric_state'
import { artFor, mockupType, placement, realSize, resolveModel, shirtOf, shownPlacement } from './mockup_state'
import { artRect } from './placement'
import { drawPresentation } from './scene'

import { MOCKUP_FILE, MOCKUP_H, MOCKUP_W, mockupDoneNotice } from './mockup_texts'

function toPng(c: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => c.toBlob((b) => (b ? resolve(b) : reject(new Error('o navegador não gerou o PNG'))), 'image/png'))
}

/** Draws the export's picture on a fresh canvas. */
export async function renderMockup(s: Studio, spec: ExportSpec): Promise<HTMLCanvasElement> {
  const hex = shirtOf(s)
  const garment = await resolveModel(mockupType.peek(), hex)
  const model = garment.model
  // The simulated shirt waits for its fabric (starting it), and draws the plain shading without it.
  const fabric = model.simulated && (await waitForFabric()) ? fabricIfReady() : null
  const art = await artFor(s, spec)
  const aspect = art.height / art.width
  const p = shownPlacement(placement.peek(), model.calib, spec.cfg.widthCm, aspect, realSize.peek())
  const canvas = document.createElement('canvas')
  canvas.width = MOCKUP_W
  canvas.height = MOCKUP_H
  const ctx = canvas.getContext('2d')!
  drawPresentation(ctx, MOCKUP_W, MOCKUP_H, { shirt: hex, art: art.bitmap, rect: artRect(p, model.calib, aspect), backdrop: true, model, fabric })
  return canvas
}

export async function exportMockupPng(s: Studio, spec: ExportSpec): Promise<RunResult> {
  try {
    const canvas = await renderMockup(s, spec)
    const bytes = await toPng(canvas)
    const saved = await writeExport({ bytes, type: 'image/png', name: MOCKUP_FILE })
    if (saved.kind !== 'saved') return { kind: 'not-saved' }
    return { kind: 'saved', notice: mockupDoneNotice(canvas.width, canvas.height, shirtOf(s)) }
  } catch (e) {
    return { kind: 'failed', message: `Não foi possível gerar o mockup: ${e instanceof Error ? e.message : String(e)}` }
  }
}
