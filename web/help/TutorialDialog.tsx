// The dialog of one tutorial, by its type: a guided tour to start, a checklist to tick, a guide or
// video to read, or a workflow to follow; every kind asks for a rating. Service texts stay text.
import { useEffect, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Check, Circle, Star } from "lucide-react";
import { openExternal } from "@/native/opener";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { completeTutorial, getTutorial, helpKeys, submitTutorialFeedback, updateTutorialProgress, type TutorialDetail } from "./api";
import { markStarted, openTour } from "./actions";
import { checklistToggle, isWebUrl, normalType } from "./rules";

export function TutorialDialog({ slug, onClose }: { slug: string; onClose: () => void }) {
  const detail = useQuery({ queryKey: helpKeys.detail(slug), queryFn: () => getTutorial(slug), staleTime: 0 });
  const t = detail.data?.tutorial;
  const qc = useQueryClient();
  useEffect(() => {
    if (detail.isError) onClose();
  }, [detail.isError, onClose]);
  // Started once its detail is in.
  const id = t?.id;
  useEffect(() => {
    if (id) void markStarted(id, qc);
  }, [id, qc]);
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title={t?.title ?? "Loading…"}
      description={t?.description}
      className="max-h-[85vh] w-[min(92vw,40rem)] overflow-auto"
    >
      {detail.data ? <Body detail={detail.data} onClose={onClose} /> : <p className="text-sm text-text-muted">Loading…</p>}
    </Dialog>
  );
}

function Body({ detail, onClose }: { detail: TutorialDetail; onClose: () => void }) {
  const t = detail.tutorial;
  const qc = useQueryClient();
  const refresh = () => void qc.invalidateQueries({ queryKey: helpKeys.all });
  const complete = () => void completeTutorial(t.id).then(refresh, refresh);
  const steps = t.content?.steps ?? [];
  const type = normalType(t.type);
  const open = (view: string) => {
    onClose();
    useMainStore.getState().setActiveView(view);
  };
  return (
    <div className="space-y-4 text-sm">
      {type === "walkthrough" ? (
        <>
          <p>A guided, step-by-step tour that highlights real parts of the app. You can skip or leave at any time.</p>
          <ol className="list-decimal space-y-1 pl-5">
            {steps.map((s, i) => (
              <li key={s.id ?? i}>{s.title}</li>
            ))}
          </ol>
          <Button
            onClick={() => {
              onClose();
              openTour(detail);
            }}
          >
            Start guided tour
          </Button>
        </>
      ) : null}
      {type === "checklist" ? <Checklist detail={detail} onOpen={open} /> : null}
      {type === "article" || type === "video" ? (
        <>
          {t.content?.videoUrl && isWebUrl(t.content.videoUrl) ? (
            <Button variant="secondary" onClick={() => void openExternal(t.content.videoUrl!)}>
              Watch the video
            </Button>
          ) : null}
          {(t.content?.sections ?? []).map((s, i) => (
            <section key={i}>
              <h3 className="font-semibold">{s.heading}</h3>
              <p className="whitespace-pre-line text-text-secondary">{s.body}</p>
            </section>
          ))}
          {t.content?.transcript ? (
            <details>
              <summary className="cursor-pointer font-medium">Transcript</summary>
              <p className="mt-1 whitespace-pre-line text-text-secondary">{t.content.transcript}</p>
            </details>
          ) : null}
          <Button onClick={complete}>Mark as read</Button>
        </>
      ) : null}
      {type === "workflow" ? (
        <>
          {t.content?.outcome ? <p className="font-medium">{"Goal: " + t.content.outcome}</p> : null}
          <ol className="space-y-3">
            {steps.map((s, i) => (
              <li key={s.id ?? i} className="flex gap-3">
                <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-primary-subtle text-xs font-semibold text-on-primary-subtle">
                  {i + 1}
                </span>
                <div>
                  <p className="font-medium">{s.title}</p>
                  {(s.body ?? s.description) ? <p className="text-text-secondary">{s.body ?? s.description}</p> : null}
                  {s.view ? (
                    <button type="button" className="mt-1 text-xs font-medium text-primary hover:underline" onClick={() => open(s.view!)}>
                      {"Open " + s.view + " →"}
                    </button>
                  ) : null}
                </div>
              </li>
            ))}
          </ol>
          <Button onClick={complete}>I finished this</Button>
        </>
      ) : null}
      <Feedback tutorialId={t.id} />
    </div>
  );
}

function Checklist({ detail, onOpen }: { detail: TutorialDetail; onOpen: (view: string) => void }) {
  const t = detail.tutorial;
  const steps = t.content?.steps ?? [];
  const qc = useQueryClient();
  const [done, setDone] = useState<number[]>(() => detail.progress?.completedSteps ?? t.completedSteps ?? []);
  const toggle = (i: number) => {
    const next = checklistToggle(done, i, steps.length);
    setDone(next.completed);
    const refresh = () => void qc.invalidateQueries({ queryKey: helpKeys.all });
    void updateTutorialProgress(t.id, next.progress)
      .then(() => (next.complete ? completeTutorial(t.id) : undefined))
      .catch(() => undefined)
      .then(refresh);
  };
  return (
    <>
      <ul className="space-y-2">
        {steps.map((s, i) => {
          const ticked = done.includes(i);
          return (
            <li key={s.id ?? i} className="flex items-start gap-3 rounded-md border border-border p-2.5">
              <button
                type="button"
                aria-label={ticked ? "Mark incomplete" : "Mark complete"}
                aria-pressed={ticked}
                onClick={() => toggle(i)}
                className="mt-0.5 text-primary"
              >
                {ticked ? <Check size={16} /> : <Circle size={16} />}
              </button>
              <div className="min-w-0 flex-1">
                <p className={`font-medium ${ticked ? "line-through text-text-muted" : ""}`}>{s.title}</p>
                {(s.description ?? s.body) ? <p className="text-text-secondary">{s.description ?? s.body}</p> : null}
              </div>
              {s.view ? (
                <Button variant="ghost" size="sm" onClick={() => onOpen(s.view!)}>
                  Go
                </Button>
              ) : null}
            </li>
          );
        })}
      </ul>
      <p className="text-text-muted">{`${done.length} of ${steps.length} done — your progress is saved.`}</p>
    </>
  );
}

function Feedback({ tutorialId }: { tutorialId: string }) {
  const [rating, setRating] = useState(0);
  return (
    <div className="border-t border-border pt-3">
      <p className="font-medium">Was this helpful?</p>
      <div className="mt-1 flex gap-1">
        {[1, 2, 3, 4, 5].map((n) => (
          <button
            key={n}
            type="button"
            aria-label={`Rate ${n} out of 5`}
            aria-pressed={rating === n}
            onClick={() => {
              setRating(n);
              void submitTutorialFeedback(tutorialId, n).catch(() => undefined);
            }}
            className={n <= rating ? "text-amber-500" : "text-text-muted"}
          >
            <Star size={18} fill={n <= rating ? "currentColor" : "none"} />
          </button>
        ))}
      </div>
    </div>
  );
}
