// The side column: progress, the live analysis, notes and the candidate.
import { RefreshCw } from "lucide-react";
import { useState } from "react";
import { useMemberContext } from "@/shell/member-context";
import type { InterviewSession } from "../types";
import { evaluateAiInterview, getSessionEvaluations, shownEvaluation } from "./api";
import { skillName, useScreening } from "./PanelTabs";
import { clock, isAnswered, progressLabel } from "./progress";
import type { Interview } from "./use-interview";

const Box = ({ title, children }: { title: string; children: React.ReactNode }) => (
  <section className="flex flex-col gap-2 rounded-xl border border-border p-3">
    <h2 className="text-sm font-semibold">{title}</h2>
    {children}
  </section>
);

export function SideColumn({ session, iv }: { session: InterviewSession; iv: Interview }) {
  const mc = useMemberContext();
  const { candidate, screening } = useScreening(session);
  const ev = shownEvaluation(iv.evaluations);
  const [running, setRunning] = useState(false);
  const p = iv.progress;
  const rerun = async () => {
    setRunning(true);
    try {
      await evaluateAiInterview(session.id);
      iv.setEvaluations(await getSessionEvaluations(session.id));
    } catch {
      // the next poll shows whatever is there
    } finally {
      setRunning(false);
    }
  };
  const bars: Array<[string, number | undefined]> = [
    ["Technical", ev?.technicalScore],
    ["Communication", ev?.communicationScore],
    ["Problem solving", ev?.problemSolvingScore],
    ["Culture fit", ev?.cultureFitScore],
    ["Overall", ev?.overallScore],
  ];
  return (
    <aside className="flex w-80 shrink-0 flex-col gap-3">
      <Box title="Interview Progress">
        <p className="text-sm" data-testid="progress-label">
          {progressLabel(p)}
        </p>
        <div className="flex gap-1">
          {p.items.map((q, i) => (
            <span
              key={i}
              title={isAnswered(q) ? "answered" : i === p.currentIndex ? "current" : "pending"}
              className={`h-1.5 flex-1 rounded-full ${isAnswered(q) ? "bg-emerald-500" : i === p.currentIndex ? "bg-primary" : "bg-surface-elevated"}`}
            />
          ))}
        </div>
        <p className="text-xs text-text-muted">Current Question</p>
        <p className="text-sm" data-testid="current-question">
          {iv.currentQuestion ?? "Preparing the next question…"}
        </p>
      </Box>
      <Box title="Live Analysis">
        <div className="flex items-center gap-2 text-xs">
          <span
            className={`rounded-full px-2 py-0.5 ${iv.phase === "live" ? "bg-emerald-500/15 text-emerald-600 dark:text-emerald-400" : "bg-surface-elevated"}`}
          >
            {iv.phase === "live" ? "Live" : "Off"}
          </span>
          <span className="flex-1" />
          {p.answeredCount > 0 && mc?.can("interview.interview.evaluate") ? (
            <button
              aria-label="Re-run AI evaluation on the current transcript"
              title="Re-run AI evaluation on the current transcript"
              disabled={running}
              onClick={rerun}
              className="rounded p-1 hover:bg-surface-elevated"
            >
              <RefreshCw size={14} />
            </button>
          ) : null}
        </div>
        {ev ? (
          bars.map(([label, v]) => (
            <div key={label} className="text-xs">
              <div className="flex justify-between">
                <span>{label}</span>
                <span>{Math.round(v ?? 0)}%</span>
              </div>
              <div className="h-1.5 rounded-full bg-surface-elevated">
                <div className="h-1.5 rounded-full bg-primary" style={{ width: `${Math.max(0, Math.min(100, v ?? 0))}%` }} />
              </div>
            </div>
          ))
        ) : (
          <p className="text-xs text-text-muted">
            Scores appear after the AI evaluation runs — it runs automatically when the interview ends, or use the refresh button once answers exist.
          </p>
        )}
      </Box>
      <Box title="AI Notes">
        {iv.notes.length ? (
          <ul className="flex max-h-48 flex-col gap-1 overflow-auto text-xs" data-testid="ai-notes">
            {iv.notes.map((n, i) => (
              <li key={i}>
                <span className="font-mono text-text-muted">{clock(n.at)}</span> {n.text}
              </li>
            ))}
          </ul>
        ) : (
          <p className="text-xs text-text-muted">Transcript lines and captured answers will appear here as the interview progresses.</p>
        )}
      </Box>
      <Box title="Candidate Overview">
        <dl className="grid grid-cols-[auto_1fr] gap-x-2 gap-y-1 text-xs">
          <dt className="text-text-muted">Name</dt>
          <dd>{candidate?.name ?? session.candidate?.name ?? "—"}</dd>
          <dt className="text-text-muted">Job</dt>
          <dd>{session.jobOpening?.title ?? "—"}</dd>
          <dt className="text-text-muted">E-mail</dt>
          <dd>{candidate?.email ?? session.candidate?.email ?? "—"}</dd>
          <dt className="text-text-muted">Phone</dt>
          <dd>{candidate?.phone ?? "—"}</dd>
          <dt className="text-text-muted">Location</dt>
          <dd>{candidate?.location ?? "—"}</dd>
          <dt className="text-text-muted">Skills</dt>
          <dd>{screening?.skillsFound.map(skillName).join(", ") || "—"}</dd>
        </dl>
      </Box>
    </aside>
  );
}
