// The tutorial over the studio (the screen darkened around each step's element, a card beside it)
// and its invitation on the first start.
import { useEffect, useState } from 'preact/hooks'
import { desktopConfig } from '../config'
import { closeTour, invitationOpen, nextStep, previousStep, skipInvitation, startTour, tourStep } from './tour'
import { STEP_TARGETS, TOUR_STEPS } from './tour_steps'
import './onboarding.css'

type Box = Readonly<{ left: number; top: number; width: number; height: number }>

const CARD_W = 340
const CARD_H = 220
const GAP = 12

function targetBox(target: string): Box | null {
  for (const sel of STEP_TARGETS[target] ?? []) {
    const el = document.querySelector(sel)
    const r = el?.getBoundingClientRect()
    if (r && r.width > 0 && r.height > 0) return { left: r.left, top: r.top, width: r.width, height: r.height }
  }
  return null
}

/** Beside the element where there is room (right, left, below, above), always inside the window. */
export function cardPlace(box: Box | null, win: { width: number; height: number }): { left: number; top: number } {
  const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v))
  const inside = (left: number, top: number) => ({
    left: clamp(left, GAP, win.width - CARD_W - GAP),
    top: clamp(top, GAP, win.height - CARD_H - GAP),
  })
  if (!box) return inside((win.width - CARD_W) / 2, (win.height - CARD_H) / 2)
  if (box.left + box.width + GAP + CARD_W <= win.width) return inside(box.left + box.width + GAP, box.top)
  if (box.left - GAP - CARD_W >= 0) return inside(box.left - GAP - CARD_W, box.top)
  if (box.top + box.height + GAP + CARD_H <= win.height) return inside(box.left, box.top + box.height + GAP)
  return inside(box.left, box.top - GAP - CARD_H)
}

function useTargetBox(target: string): Box | null {
  const [box, setBox] = useState<Box | null>(null)
  useEffect(() => {
    let frame = 0
    const follow = () => {
      const b = targetBox(target)
      setBox((old) => (old && b && old.left === b.left && old.top === b.top && old.width === b.width && old.height === b.height ? old : b))
      frame = requestAnimationFrame(follow)
    }
    follow()
    return () => cancelAnimationFrame(frame)
  }, [target])
  return box
}

function TourCard({ index }: { index: number }) {
  const step = TOUR_STEPS[index]
  const box = useTargetBox(step.target)
  const last = index === TOUR_STEPS.length - 1
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') closeTour('skipped')
      else if (e.key === 'ArrowRight') nextStep()
      else if (e.key === 'ArrowLeft') previousStep()
      else return
      e.preventDefault()
      e.stopPropagation()
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [])
  const place = cardPlace(box, { width: window.innerWidth, height: window.innerHeight })
  return (
    <div class="tour" data-step={step.target}>
      {box ? (
        <div class="tour-hole" style={{ left: `${box.left - 4}px`, top: `${box.top - 4}px`, width: `${box.width + 8}px`, height: `${box.height + 8}px` }} />
      ) : (
        <div class="tour-shade" />
      )}
      <section class="tour-card" role="dialog" aria-modal="true" aria-labelledby="tour-title" style={{ left: `${place.left}px`, top: `${place.top}px`, width: `${CARD_W}px` }}>
        <p class="tour-count">
          Passo {index + 1} de {TOUR_STEPS.length}
        </p>
        <h2 id="tour-title">{step.title}</h2>
        <p>{step.text}</p>
        <div class="tour-marks" aria-hidden="true">
          {TOUR_STEPS.map((s, i) => (
            <span key={s.target} class={i === index ? 'on' : ''} />
          ))}
        </div>
        <div class="tour-buttons">
          <button class="ghost" onClick={() => closeTour('skipped')}>
            Pular tutorial
          </button>
          <span class="tour-spacer" />
          {index > 0 && <button onClick={previousStep}>Voltar</button>}
          <button class="primary" onClick={nextStep}>
            {last ? 'Concluir' : 'Próximo'}
          </button>
        </div>
      </section>
    </div>
  )
}

function TourInvitation() {
  return (
    <section class="tour-invitation" role="dialog" aria-labelledby="tour-invitation-title">
      <h2 id="tour-invitation-title">{desktopConfig.tourIntro.title}</h2>
      <p>{desktopConfig.tourIntro.text}</p>
      <div class="tour-buttons">
        <button class="ghost" onClick={skipInvitation}>
          Começar sozinho
        </button>
        <button class="primary" onClick={startTour}>
          Conhecer ferramenta
        </button>
      </div>
    </section>
  )
}

export function Tour() {
  const i = tourStep.value
  if (i !== null) return <TourCard index={i} />
  return invitationOpen.value ? <TourInvitation /> : null
}
