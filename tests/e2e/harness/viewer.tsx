// The zoom viewer alone over a 20 × 15 cm world whose left half is red and right half transparent,
// with the eyedropper on. Picks and cancels are recorded on `window.viewerLog`.
import { render } from 'preact'
import { useState } from 'preact/hooks'
import '../../../ui/styles.css'
import type { DrawInfo } from '../../../ui/studio/viewer/view_math'
import { ZoomViewer } from '../../../ui/studio/viewer/ZoomViewer'

const log: string[] = []
Object.assign(window, { viewerLog: log })

const world = { w: 20, h: 15 }
const draw = (ctx: CanvasRenderingContext2D, _: DrawInfo) => {
  ctx.fillStyle = '#d03020'
  ctx.fillRect(0, 0, 10, 15)
}

function Page() {
  const [on, setOn] = useState(true)
  return (
    <ZoomViewer
      world={world}
      draw={draw}
      contentKey="a"
      maxScale={400}
      active
      description="Teste"
      scaleBar
      minimap={{ cacheKey: 'a' }}
      eyedropper={
        on
          ? {
              banner: 'Clique na imagem para escolher a cor a remover',
              sample: (p) => (p.x >= 0 && p.x < 10 && p.y >= 0 && p.y <= 15 ? '#d03020' : null),
              onPick: (p, c) => log.push(`pick ${p.x.toFixed(2)} ${c ?? 'transparente'}`),
              onCancel: () => (log.push('cancel'), setOn(false)),
            }
          : undefined
      }
    />
  )
}

render(<Page />, document.getElementById('app')!)
