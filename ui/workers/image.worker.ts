/// <reference lib="webworker" />
// The image worker: decoding to the working raster with its levels, reduction, analysis, region
// re-reads, and the print files of opened SVGs drawn from their documents, off the interface thread.
import { assertNever } from '../engine/assert_never'
import { analyzeRaster, decodeFile, decodeRegion, decodeSvgFile, reduceRaster, svgPrintFile, svgPrintStreamFile, svgWindowRaster } from '../engine/image_engine'
import { loadEngine } from '../engine/module'
import { serveRequests } from './serve'
import { levelBuffers, type ImageReply, type ImageRequest } from './image_protocol'

async function handle(req: ImageRequest): Promise<[ImageReply, Transferable[]]> {
  const m = await loadEngine()
  switch (req.type) {
    case 'decode': {
      const image = await decodeFile(m, req.file, req.side)
      return [{ type: 'decoded', id: req.id, image }, levelBuffers(image)]
    }
    case 'svg': {
      const image = await decodeSvgFile(m, req.file, req.side)
      return [{ type: 'decoded', id: req.id, image }, levelBuffers(image)]
    }
    case 'reduce': {
      const image = reduceRaster(m, new Uint8Array(req.rgba), req.width, req.height, req.side)
      return [{ type: 'decoded', id: req.id, image }, levelBuffers(image)]
    }
    case 'analyze':
      return [{ type: 'analyzed', id: req.id, analysis: analyzeRaster(m, new Uint8Array(req.rgba), req.width, req.height) }, []]
    case 'region': {
      const image = await decodeRegion(req.file, req.rect, req.side, req.cacheKey)
      return [{ type: 'region', id: req.id, image }, [image.data]]
    }
    case 'svg-print': {
      const print = await svgPrintFile(m, req.file, req.window, req.widthPx, req.heightPx, req.dpi)
      return [{ type: 'svg-print', id: req.id, print }, [print.png]]
    }
    case 'svg-print-stream': {
      const progress = (rowsDone: number, rows: number) => self.postMessage({ type: 'print-progress', id: req.id, rowsDone, rows })
      const done = await svgPrintStreamFile(m, req.file, req.window, req.widthPx, req.heightPx, req.dpi, req.hostStream, progress)
      return [{ type: 'svg-print-stream', id: req.id, ...done }, []]
    }
    case 'svg-window': {
      const image = await svgWindowRaster(m, req.file, req.window, req.widthPx, req.heightPx)
      return [{ type: 'region', id: req.id, image }, [image.data]]
    }
    default:
      return assertNever(req)
  }
}

serveRequests(handle)
