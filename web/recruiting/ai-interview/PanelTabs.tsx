// The panel's tabs: the conversation, the evaluation with its human review, the screening skills,
// the integrity signals and the summary.
import { useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { getScreening, useCandidates } from "../api";
import type { InterviewSession, Screening, SkillEntry } from "../types";
import { INPUT, TabRow } from "../ui";
import { evaluateAiInterview, getSessionEvaluations, reviewEvaluation, shownEvaluation, type Scored } from "./api";
import { IntegrityTab } from "./IntegrityTab";
import { clock, isAnswered } from "./progress";
import type { Interview } from "./use-interview";

type Tab = "conversation" | "evaluation" | "skills" | "integrity" | "summary";
const TABS: Array<[Tab, string]> = [
  ["conversation", "Conversation"],
  ["evaluation", "Evaluation"],
  ["skills", "Skills Assessment"],
  ["integrity", "Integrity"],
  ["summary", "Summary"],
];

export const skillName = (s: SkillEntry) => (typeof s === "string" ? s : (s.name ?? s.skill ?? s.label ?? ""));

/** The screening of the candidate's application for the session's job. */
export function useScreening(session: InterviewSession) {
  const candidates = useCandidates();
  const app = candidates.data?.find((c) => c.id === session.candidateId)?.applications.find((a) => a.jobOpeningId === session.jobOpeningId) ?? null;
  const screening = useQuery({
    queryKey: ["interview", "screening", app?.id],
    queryFn: () => getScreening(app!.id),
    enabled: !!app,
    retry: false,
    meta: { suppressErrorToast: true },
  });
  return { candidate: candidates.data?.find((c) => c.id === session.candidateId) ?? null, screening: (screening.data ?? null) as Screening | null };
}

function Conversation({ iv }: { iv: Interview }) {
  const lines = iv.notes.filter((n) => n.kind === "transcript");
  if (!iv.progress.items.length && !lines.length && !iv.partial) return <p className="text-sm text-text-muted">The conversation will appear here.</p>;
  return (
    <div className="flex flex-col gap-3" data-testid="conversation">
      {iv.progress.items.map((q, i) => (
        <div key={i} className="rounded-lg border border-border p-3">
          <p className="text-xs font-semibold text-primary">Zav · Q{i + 1}</p>
          <p className="text-sm">{q.question}</p>
          {isAnswered(q) ? <p className="mt-2 border-l-2 border-border pl-2 text-sm text-text-muted">{q.answer}</p> : null}
        </div>
      ))}
      {lines.map((n, i) => (
        <p key={i} className="text-sm">{`[${clock(n.at)}] ${n.speaker ?? ""}: ${n.text}`}</p>
      ))}
      {iv.partial ? <p className="text-sm italic text-text-muted">{iv.partial}…</p> : null}
    </div>
  );
}

const SCORES: Array<[keyof Scored, string, string]> = [
  ["technicalScore", "Technical Knowledge", "Technical depth and correctness inferred from the transcript."],
  ["communicationScore", "Communication", "Clarity and structure of the candidate's responses."],
  ["problemSolvingScore", "Problem Solving", "Structured thinking and ownership."],
  ["overallScore", "Overall Fit", ""],
];

function Review({ ev, onSaved }: { ev: Scored; onSaved(): void }) {
  const [f, setF] = useState({
    technicalScore: ev.technicalScore,
    communicationScore: ev.communicationScore,
    problemSolvingScore: ev.problemSolvingScore,
    cultureFitScore: ev.cultureFitScore,
    overallScore: ev.overallScore,
    recommendation: ev.recommendation ?? "",
    comments: ev.comments ?? "",
  });
  const [state, setState] = useState<"idle" | "saving" | "saved" | "failed">("idle");
  const num = (k: keyof typeof f, label: string) => (
    <label className="flex flex-col gap-1 text-xs">
      <span>{label}</span>
      <input
        aria-label={label}
        type="number"
        min={0}
        max={100}
        className={INPUT}
        value={f[k]}
        onChange={(e) => setF({ ...f, [k]: Math.max(0, Math.min(100, Number(e.target.value) || 0)) })}
      />
    </label>
  );
  const submit = async () => {
    setState("saving");
    try {
      await reviewEvaluation(ev.id, f);
      setState("saved");
      onSaved();
    } catch {
      setState("failed");
    }
  };
  return (
    <div className="flex flex-col gap-2 rounded-lg border border-border p-3">
      <h3 className="text-sm font-semibold">Human review / override</h3>
      <div className="grid grid-cols-2 gap-2 md:grid-cols-5">
        {num("technicalScore", "Technical")}
        {num("communicationScore", "Communication")}
        {num("problemSolvingScore", "Problem solving")}
        {num("cultureFitScore", "Culture fit")}
        {num("overallScore", "Overall score")}
      </div>
      <label className="flex flex-col gap-1 text-xs">
        <span>Recommendation</span>
        <input
          aria-label="Recommendation"
          className={INPUT}
          placeholder="e.g. Strong hire, No hire, Hold"
          value={f.recommendation}
          onChange={(e) => setF({ ...f, recommendation: e.target.value })}
        />
      </label>
      <label className="flex flex-col gap-1 text-xs">
        <span>Comments</span>
        <textarea
          aria-label="Comments"
          className={`${INPUT} h-20 py-2`}
          placeholder="Add notes or overrides..."
          value={f.comments}
          onChange={(e) => setF({ ...f, comments: e.target.value })}
        />
      </label>
      <div className="flex items-center gap-2">
        <Button disabled={state === "saving"} onClick={submit}>
          Submit review
        </Button>
        {state === "saved" ? <span className="text-xs text-emerald-600">Saved</span> : null}
        {state === "failed" ? (
          <span role="alert" className="text-xs text-red-500">
            Could not save the review.
          </span>
        ) : null}
      </div>
    </div>
  );
}

function EvaluationTab({ session, iv }: { session: InterviewSession; iv: Interview }) {
  const mc = useMemberContext();
  const ev = shownEvaluation(iv.evaluations);
  const [running, setRunning] = useState(false);
  const [failed, setFailed] = useState(false);
  const reload = () => getSessionEvaluations(session.id).then(iv.setEvaluations, () => {});
  const generate = async () => {
    setRunning(true);
    setFailed(false);
    try {
      await evaluateAiInterview(session.id);
      await reload();
    } catch {
      setFailed(true);
    } finally {
      setRunning(false);
    }
  };
  if (!ev)
    return (
      <div className="flex flex-col items-start gap-2 text-sm">
        {iv.progress.answeredCount ? (
          <>
            <p>Run the AI evaluation on the captured answers.</p>
            {mc?.can("interview.interview.evaluate") ? (
              <Button disabled={running} onClick={generate}>
                Generate AI evaluation
              </Button>
            ) : null}
          </>
        ) : (
          <p className="text-text-muted">Evaluation becomes available once answers are captured.</p>
        )}
        {failed ? (
          <p role="alert" className="text-red-500">
            Evaluation failed — please try again.
          </p>
        ) : null}
      </div>
    );
  return (
    <div className="flex flex-col gap-3" data-testid="evaluation">
      <div className="grid gap-2 md:grid-cols-2">
        {SCORES.map(([k, label, desc]) => (
          <div key={k} className="rounded-lg border border-border p-3">
            <p className="text-xs text-text-muted">{label}</p>
            <p className="text-lg font-semibold">{Math.round(Number(ev[k]) || 0)} / 100</p>
            {desc ? <p className="text-xs text-text-muted">{desc}</p> : null}
          </div>
        ))}
      </div>
      <p className="text-sm">{ev.recommendation || "Pending recommendation."}</p>
      {mc?.can("interview.interview.edit-evaluation") ? <Review key={ev.id} ev={ev} onSaved={reload} /> : null}
    </div>
  );
}

function Skills({ session }: { session: InterviewSession }) {
  const { screening } = useScreening(session);
  if (!screening) return <p className="text-sm text-text-muted">Run resume screening on the candidate's application to see skills here.</p>;
  return (
    <div className="flex flex-col gap-3 text-sm">
      <div>
        <h3 className="font-semibold">Skills detected in screening</h3>
        <div className="mt-1 flex flex-wrap gap-1">
          {screening.skillsFound.map((s, i) => (
            <span key={i} className="rounded-full bg-primary/10 px-2 py-0.5 text-xs">
              {skillName(s)}
            </span>
          ))}
        </div>
      </div>
      <div>
        <h3 className="font-semibold">Missing requirements</h3>
        <p className="text-text-muted">{screening.missingRequirements.join(", ") || "—"}</p>
      </div>
      <p>
        Resume match <span className="font-semibold">{Math.round(screening.matchScore)}%</span>
      </p>
    </div>
  );
}

function Summary({ iv }: { iv: Interview }) {
  const ev = shownEvaluation(iv.evaluations);
  const followUps = ev?.aiMetadata?.suggestedFollowUps ?? [];
  return (
    <div className="flex flex-col gap-2 text-sm">
      <h3 className="font-semibold">AI Interview Summary</h3>
      <p>{ev?.comments || "The summary appears after the AI evaluation runs."}</p>
      {ev?.recommendation ? <p className="font-medium">{ev.recommendation}</p> : null}
      <h4 className="font-semibold">Suggested follow-ups</h4>
      <ul className="list-disc pl-5">
        {followUps.map((f, i) => (
          <li key={i}>{f}</li>
        ))}
      </ul>
    </div>
  );
}

export function PanelTabs({ session, iv }: { session: InterviewSession; iv: Interview }) {
  const [tab, setTab] = useState<Tab>("conversation");
  return (
    <section className="flex flex-col gap-3 rounded-xl border border-border p-3">
      <TabRow<Tab> tabs={TABS} value={tab} onChange={setTab} label="Interview panel" />
      {tab === "conversation" ? <Conversation iv={iv} /> : null}
      {tab === "evaluation" ? <EvaluationTab session={session} iv={iv} /> : null}
      {tab === "skills" ? <Skills session={session} /> : null}
      {tab === "integrity" ? <IntegrityTab session={session} live={iv.phase === "live"} /> : null}
      {tab === "summary" ? <Summary iv={iv} /> : null}
    </section>
  );
}
