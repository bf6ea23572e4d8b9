// The walkthrough overlay: dims the window except the highlighted element, places the step card
// beside it and moves through the tour's steps.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ChevronLeft, X } from "lucide-react";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { completeTutorial, helpKeys, trackTutorialEvent, updateTutorialProgress } from "./api";
import { CARD_WIDTH, cardPosition, findMarked, holeOf, keyAction, lookForTarget, missingNote, useWalkthrough, type Box } from "./walkthrough";

const DIM = "rgba(0, 0, 0, 0.55)";
const boxOf = (el: HTMLElement): Box => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
};

export default function Walkthrough() {
  const qc = useQueryClient();
  const tour = useWalkthrough((s) => s.tour)!;
  const index = useWalkthrough((s) => s.index);
  const step = tour.steps[index]!;
  const total = tour.steps.length;
  const [target, setTarget] = useState<Box | null>(null);
  const [shown, setShown] = useState(false);
  const [missing, setMissing] = useState(false);
  const [win, setWin] = useState({ width: window.innerWidth, height: window.innerHeight });
  const [cardHeight, setCardHeight] = useState(200);
  const element = useRef<HTMLElement | null>(null);
  const card = useRef<HTMLDivElement>(null);
  // target_missing goes once per step and tour.
  const reported = useRef(new Set<string>());

  useEffect(() => {
    element.current = null;
    setMeasured(null);
    setTarget(null);
    setShown(false);
    setMissing(false);
    if (step.view) useMainStore.getState().setActiveView(step.view);
    const view = step.view ?? useMainStore.getState().activeView;
    const present = () => {
      setShown(true);
      void trackTutorialEvent({ eventType: "step_completed", tutorialId: tour.id, stepId: step.id, metadata: { view } });
    };
    return lookForTarget(
      step.targetId,
      (id) => findMarked(id),
      (el) => {
        element.current = el;
        setMeasured(el);
        setTarget(boxOf(el));
        present();
      },
      () => {
        setMissing(!!step.targetId);
        const key = `${tour.id}|${step.id}`;
        if (step.targetId && !reported.current.has(key)) {
          reported.current.add(key);
          void trackTutorialEvent({ eventType: "target_missing", tutorialId: tour.id, stepId: step.id, metadata: { targetId: step.targetId } });
        }
        present();
      },
    );
  }, [tour, step]);

  // Measured again when the window changes, the page scrolls or the element itself changes size
  // (a page still filling in after the step was shown).
  const [measured, setMeasured] = useState<HTMLElement | null>(null);
  useEffect(() => {
    const measure = () => {
      setWin({ width: window.innerWidth, height: window.innerHeight });
      if (element.current) setTarget(boxOf(element.current));
    };
    window.addEventListener("resize", measure);
    window.addEventListener("scroll", measure, true);
    const ro = measured && typeof ResizeObserver !== "undefined" ? new ResizeObserver(measure) : null;
    if (measured) ro?.observe(measured);
    return () => {
      window.removeEventListener("resize", measure);
      window.removeEventListener("scroll", measure, true);
      ro?.disconnect();
    };
  }, [measured]);

  // Measured after every render, as the card's text changes with the step; equal heights stop there.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- runs on each render on purpose
  useLayoutEffect(() => {
    const h = card.current?.offsetHeight;
    if (h && h !== cardHeight) setCardHeight(h);
  });

  const refresh = useCallback(() => void qc.invalidateQueries({ queryKey: helpKeys.all }), [qc]);

  const next = useCallback(() => {
    const st = useWalkthrough.getState();
    if (index >= total - 1) {
      void completeTutorial(tour.id)
        .catch(() => undefined)
        .then(refresh);
      st.close();
      return;
    }
    st.setStep(index + 1);
    void updateTutorialProgress(tour.id, { currentStep: index + 1, completedSteps: Array.from({ length: index + 1 }, (_, i) => i) })
      .catch(() => undefined)
      .then(refresh);
  }, [index, total, tour, refresh]);

  const back = useCallback(() => {
    if (index > 0) useWalkthrough.getState().setStep(index - 1);
  }, [index]);

  const dismiss = useCallback(() => {
    void updateTutorialProgress(tour.id, { status: "dismissed", currentStep: index })
      .catch(() => undefined)
      .then(refresh);
    void trackTutorialEvent({ eventType: "dismissed", tutorialId: tour.id, stepId: step.id });
    useWalkthrough.getState().close();
  }, [tour, index, step, refresh]);

  useEffect(() => {
    const keys = (e: KeyboardEvent) => {
      const action = keyAction(e.key);
      if (!action) return;
      e.preventDefault();
      e.stopPropagation();
      if (action === "next") next();
      else if (action === "back") back();
      else dismiss();
    };
    window.addEventListener("keydown", keys, true);
    return () => window.removeEventListener("keydown", keys, true);
  }, [next, back, dismiss]);

  const hole = target ? holeOf(target) : null;
  const pos = cardPosition(target, step.placement, win, cardHeight);
  const dims: CSSProperties[] = hole
    ? [
        { left: 0, top: 0, width: "100%", height: Math.max(0, hole.top) },
        { left: 0, top: hole.top + hole.height, width: "100%", bottom: 0 },
        { left: 0, top: hole.top, width: Math.max(0, hole.left), height: hole.height },
        { left: hole.left + hole.width, top: hole.top, right: 0, height: hole.height },
      ]
    : [{ inset: 0 }];
  const n = index + 1;
  const body = step.body ?? step.description ?? "";

  return (
    <div data-testid="walkthrough" className="fixed inset-0 z-[60]" style={{ pointerEvents: "none" }}>
      {dims.map((s, i) => (
        <div key={i} data-testid="walkthrough-dim" className="absolute" style={{ ...s, background: DIM, pointerEvents: "auto" }} onClick={dismiss} />
      ))}
      {hole ? (
        <div
          data-testid="walkthrough-highlight"
          className="absolute rounded-md ring-2 ring-primary"
          style={{ left: hole.left, top: hole.top, width: hole.width, height: hole.height }}
        />
      ) : null}
      {shown ? (
        <div
          ref={card}
          role="dialog"
          aria-label={`${tour.title} — step ${n} of ${total}`}
          data-testid="walkthrough-card"
          className="absolute rounded-lg border border-border bg-surface p-4 text-text shadow-xl"
          style={{ left: pos.left, top: pos.top, width: CARD_WIDTH, pointerEvents: "auto" }}
        >
          <div className="flex items-start justify-between gap-2">
            <p className="text-xs font-medium text-text-muted">{`${tour.title} · ${n}/${total}`}</p>
            <button type="button" aria-label="Close walkthrough" onClick={dismiss} className="text-text-muted hover:text-text">
              <X size={14} />
            </button>
          </div>
          <h2 className="mt-1 text-sm font-semibold">{step.title}</h2>
          {body ? <p className="mt-1 whitespace-pre-line text-sm text-text-secondary">{body}</p> : null}
          {missing ? <p className="mt-2 rounded-md bg-surface-elevated p-2 text-xs text-text-secondary">{missingNote(step.view)}</p> : null}
          <p className="sr-only" aria-live="polite">{`Step ${n} of ${total}: ${step.title}`}</p>
          <div className="mt-3 flex items-center justify-between gap-2">
            <div className="flex gap-1" aria-hidden>
              {tour.steps.map((s, i) => (
                <span key={s.id ?? i} className={`h-1.5 w-1.5 rounded-full ${i === index ? "bg-primary" : "bg-border"}`} />
              ))}
            </div>
            <div className="flex gap-1.5">
              <Button variant="ghost" size="sm" onClick={dismiss}>
                Skip tour
              </Button>
              {index > 0 ? (
                <Button variant="secondary" size="sm" onClick={back}>
                  <ChevronLeft size={14} /> Back
                </Button>
              ) : null}
              <Button size="sm" onClick={next}>
                {index >= total - 1 ? "Finish" : "Next"}
              </Button>
            </div>
          </div>
        </div>
      ) : null}
    </div>
  );
}
