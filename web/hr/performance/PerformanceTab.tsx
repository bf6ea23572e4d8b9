// The hub tab `performance`: review cycles (Activate / Close by stored status), the peer reviews
// waiting for the user, every review with its actions, goals with their progress, improvement plans
// and the competency catalogue.
import { useEffect, useMemo, useRef, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { EmptyState } from "@/ui/misc";
import { useOrg } from "../kit/time-api";
import { HrError, StatusBadge, useMyEmployee } from "../kit/ui";
import {
  closePip,
  createCompetency,
  declinePeerReview,
  getCompetencies,
  getGoals,
  getPerformanceReviews,
  getPips,
  perfKeys,
  PERF_STALE,
  refreshPerf,
  updateGoal,
  updateGoalKeyResult,
  updateReviewCycle,
} from "./api";
import {
  AssignDialog,
  CycleDialog,
  EditPipDialog,
  CompetencyDialog,
  GoalDialog,
  PerformanceGoalDialog,
  NewPipDialog,
  NominateDialog,
  RecommendDialog,
  ReviewDialog,
  SubmitReviewDialog,
  useCycles,
} from "./PerformanceDialogs";
import {
  changedValue,
  clampProgress,
  CYCLE_TARGET,
  cycleConfirmation,
  cyclePeriod,
  GOAL_STATUS,
  goalStatus,
  hubCycleActions,
  keyResultText,
  kpiText,
  mayAcknowledge,
  mayRecommend,
  maySubmit,
  name,
  pipDone,
  releaseSender,
  REVIEW_STATUS,
  type Competency,
  type Cycle,
  type CycleAction,
  type Goal,
  type Me,
  type Review,
} from "./rules";

const day = (d: string) => formatDate(d);

export function useMe(): Me {
  const user = useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 }).data;
  const me = useMyEmployee().data;
  return { userId: user?.id ?? "", employeeId: me?.id ?? null };
}

/** Runs a change and shows its failure where the section is. */
function useAct() {
  const [error, setError] = useState("");
  const run = async (fn: () => Promise<unknown>, fallback: string) => {
    setError("");
    try {
      await fn();
    } catch (e) {
      setError(errorMessage(e, fallback));
    }
  };
  return { error, run };
}

function Section({ title, action, children, testId }: { title: string; action?: React.ReactNode; children: React.ReactNode; testId: string }) {
  return (
    <section className="space-y-2 rounded-lg border border-border bg-surface p-4" data-testid={testId} aria-label={title}>
      <div className="flex items-center justify-between gap-2">
        <h2 className="font-semibold">{title}</h2>
        {action}
      </div>
      {children}
    </section>
  );
}

function Alert({ text }: { text: string }) {
  return text ? (
    <p role="alert" className="text-xs text-error-text">
      {text}
    </p>
  ) : null;
}

export default function PerformanceTab() {
  const manage = usePermission("hrms.performance.manage");
  return (
    <div className="space-y-4 text-text" data-testid="performance">
      <Cycles manage={manage} />
      <PeerRequests />
      <Reviews manage={manage} />
      <Goals manage={manage} />
      {manage && <Plans />}
      <Competencies manage={manage} />
    </div>
  );
}

function Cycles({ manage }: { manage: boolean }) {
  const qc = useQueryClient();
  const cycles = useCycles();
  const [creating, setCreating] = useState(false);
  const act = useAct();
  if (cycles.isError) return <HrError error={cycles.error} onRetry={() => void cycles.refetch()} />;
  const move = async (c: Cycle, a: CycleAction) => {
    const ask = cycleConfirmation(a, c.name);
    if (ask && !(await askConfirm({ title: `${a} cycle`, text: ask, confirmLabel: a }))) return;
    await act.run(async () => {
      await updateReviewCycle(c.id, CYCLE_TARGET[a]);
      await refreshPerf(qc, "cycle");
    }, "Couldn't change the cycle.");
  };
  const rows = cycles.data ?? [];
  return (
    <Section title="Review cycles" testId="review-cycles" action={manage && <Button onClick={() => setCreating(true)}>New cycle</Button>}>
      {cycles.data && !rows.length && <p className="text-sm text-text-muted">No review cycles yet.</p>}
      {rows.length > 0 && (
        <table className="w-full text-sm">
          <thead className="text-left text-text-secondary">
            <tr>
              <th>Name</th>
              <th>Period</th>
              <th>Status</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {rows.map((c) => (
              <tr key={c.id} data-testid="cycle-row" className="border-t border-border">
                <td className="py-1.5">{c.name}</td>
                <td>{cyclePeriod(c, day)}</td>
                <td>
                  <StatusBadge status={c.status} />
                </td>
                <td className="text-right">
                  {manage &&
                    hubCycleActions(c.status).map((a) => (
                      <Button key={a} size="sm" variant="secondary" onClick={() => void move(c, a)}>
                        {a}
                      </Button>
                    ))}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <Alert text={act.error} />
      {creating && <CycleDialog onClose={() => setCreating(false)} />}
    </Section>
  );
}

function PeerRequests() {
  const org = useOrg();
  const qc = useQueryClient();
  const act = useAct();
  const [writing, setWriting] = useState<Review | null>(null);
  const q = { pendingMyReview: "true" as const };
  const list = useQuery({ queryKey: perfKeys.reviews(org, q), queryFn: () => getPerformanceReviews(q), staleTime: PERF_STALE.reviews });
  const rows = list.data ?? [];
  if (!rows.length) return null;
  const decline = async (r: Review) => {
    if (
      !(await askConfirm({
        title: "Decline peer review",
        text: `Decline the peer review for ${name(r.employee)}?`,
        confirmLabel: "Decline",
        destructive: true,
      }))
    )
      return;
    await act.run(async () => {
      await declinePeerReview(r.id);
      await refreshPerf(qc, "review");
    }, "Couldn't decline the review.");
  };
  return (
    <Section title="Peer reviews awaiting you" testId="peer-requests">
      {rows.map((r) => (
        <div key={r.id} className="flex items-center gap-2 text-sm" data-testid="peer-request">
          <span className="flex-1">
            {name(r.employee)} · {r.cycle?.name ?? "—"}
          </span>
          <Button size="sm" onClick={() => setWriting(r)}>
            Submit review
          </Button>
          <Button size="sm" variant="secondary" onClick={() => void decline(r)}>
            Decline
          </Button>
        </div>
      ))}
      <Alert text={act.error} />
      {writing && <SubmitReviewDialog review={writing} onClose={() => setWriting(null)} />}
    </Section>
  );
}

function Reviews({ manage }: { manage: boolean }) {
  const org = useOrg();
  const me = useMe();
  const list = useQuery({ queryKey: perfKeys.reviews(org), queryFn: () => getPerformanceReviews(), staleTime: PERF_STALE.reviews });
  const [dialog, setDialog] = useState<null | "assign" | "nominate" | { kind: "submit" | "recommend" | "view"; review: Review }>(null);
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;
  const rows = list.data ?? [];
  return (
    <Section
      title="Reviews"
      testId="reviews"
      action={
        manage && (
          <div className="flex gap-2">
            <Button variant="secondary" onClick={() => setDialog("nominate")}>
              Nominate 360
            </Button>
            <Button onClick={() => setDialog("assign")}>Assign review</Button>
          </div>
        )
      }
    >
      {list.data && !rows.length && <EmptyState title="No reviews" description="Reviews appear once a cycle is created and reviews are assigned." />}
      {rows.map((r) => (
        <div
          key={r.id}
          className="flex flex-wrap items-center gap-2 border-t border-border py-1.5 text-sm"
          data-testid="review-row"
          data-status={r.status}
          data-employee={name(r.employee)}
        >
          <span className="min-w-40 flex-1 font-medium">
            {name(r.employee)}
            {r.type === "peer" && <span className="ml-1 font-normal text-text-secondary">by {name(r.reviewerEmployee)}</span>}
          </span>
          <span className="w-20">{r.type === "peer" ? "Peer" : "Manager"}</span>
          <span className="w-36">{r.cycle?.name ?? "—"}</span>
          <span className="w-12">{r.overallRating ? `${r.overallRating}/5` : "—"}</span>
          <span className="w-40">
            {REVIEW_STATUS[r.status] ?? r.status}
            {r.recommendation && ` → ${r.recommendation}`}
          </span>
          {maySubmit(r, me, manage) && (
            <Button size="sm" onClick={() => setDialog({ kind: "submit", review: r })}>
              Submit review
            </Button>
          )}
          {mayAcknowledge(r, me) && (
            <Button size="sm" onClick={() => setDialog({ kind: "view", review: r })}>
              Acknowledge
            </Button>
          )}
          {mayRecommend(r, manage) && (
            <Button size="sm" variant="secondary" onClick={() => setDialog({ kind: "recommend", review: r })}>
              Recommend
            </Button>
          )}
        </div>
      ))}
      {dialog === "assign" && <AssignDialog onClose={() => setDialog(null)} />}
      {dialog === "nominate" && <NominateDialog onClose={() => setDialog(null)} />}
      {typeof dialog === "object" && dialog?.kind === "submit" && <SubmitReviewDialog review={dialog.review} onClose={() => setDialog(null)} />}
      {typeof dialog === "object" && dialog?.kind === "recommend" && <RecommendDialog review={dialog.review} onClose={() => setDialog(null)} />}
      {typeof dialog === "object" && dialog?.kind === "view" && <ReviewDialog review={dialog.review} mine onClose={() => setDialog(null)} />}
    </Section>
  );
}

export function Goals({ manage, employeeId, mine }: { manage: boolean; employeeId?: string; mine?: boolean }) {
  const org = useOrg();
  const q: Record<string, string> = employeeId ? { employeeId } : {};
  const list = useQuery({ queryKey: perfKeys.goals(org, q), queryFn: () => getGoals(q), staleTime: PERF_STALE.goals });
  const [creating, setCreating] = useState(false);
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;
  const rows = list.data ?? [];
  return (
    <Section title="Goals" testId="goals" action={<Button onClick={() => setCreating(true)}>New goal</Button>}>
      {list.data && !rows.length && <EmptyState title="No goals" description="Create a goal to track progress through the review cycle." />}
      {rows.map((g) => (
        <GoalCard key={g.id} goal={g} showOwner={!mine} />
      ))}
      {creating &&
        (mine && employeeId ? (
          <PerformanceGoalDialog employeeId={employeeId} onClose={() => setCreating(false)} />
        ) : (
          <GoalDialog forOthers={manage} onClose={() => setCreating(false)} />
        ))}
    </Section>
  );
}

/** A value input sent on leaving the field, only when changed. */
function CurrentInput({ label, stored, onSend }: { label: string; stored: number | null; onSend(v: number): Promise<unknown> }) {
  const [typed, setTyped] = useState(stored === null ? "" : String(stored));
  useEffect(() => setTyped(stored === null ? "" : String(stored)), [stored]);
  return (
    <input
      aria-label={label}
      type="number"
      min={0}
      value={typed}
      onChange={(e) => setTyped(e.target.value)}
      onBlur={() => {
        const v = changedValue(typed, stored);
        if (v !== null) void onSend(v);
      }}
      className="h-8 w-20 rounded-md border border-border bg-background px-2 text-sm"
    />
  );
}

function GoalCard({ goal: g, showOwner }: { goal: Goal; showOwner: boolean }) {
  const qc = useQueryClient();
  const act = useAct();
  const stored = clampProgress(g.progress);
  const [shown, setShown] = useState(stored);
  const save = async (body: Parameters<typeof updateGoal>[1]) => {
    await act.run(async () => {
      await updateGoal(g.id, body);
      await refreshPerf(qc, "goal");
    }, "Couldn't update the goal.");
  };
  // The range sends on release, one request at a time, the latest value last.
  const sender = useRef(releaseSender((v) => updateGoal(g.id, { progress: v }).then(() => refreshPerf(qc, "goal")), stored));
  useEffect(() => {
    sender.current.reset(stored);
    setShown(stored);
  }, [stored]);
  const release = () => void act.run(() => sender.current.release(), "Couldn't update the goal.");
  return (
    <div className="space-y-1 border-t border-border py-2 text-sm" data-testid="goal" data-kind={g.kind}>
      <div className="flex flex-wrap items-center gap-2">
        <span className="flex-1 font-medium">
          {g.title}
          {showOwner && g.employee && <span className="ml-1 font-normal text-text-secondary">· {name(g.employee)}</span>}
        </span>
        <span className="rounded bg-surface-elevated px-1.5 text-xs uppercase">{g.kind}</span>
        {g.targetDate && <span className="text-xs text-text-secondary">due {day(g.targetDate)}</span>}
        <select
          aria-label="Goal status"
          value={goalStatus(g.status)}
          onChange={(e) => void save({ status: e.target.value })}
          className="h-8 rounded-md border border-border bg-background px-2 text-sm"
        >
          {GOAL_STATUS.map(([k, label]) => (
            <option key={k} value={k}>
              {label}
            </option>
          ))}
        </select>
      </div>
      <div className="flex items-center gap-2">
        <div
          className="h-2 flex-1 rounded bg-surface-elevated"
          role="progressbar"
          aria-label="Progress"
          aria-valuenow={shown}
          aria-valuemin={0}
          aria-valuemax={100}
        >
          <div className="h-2 rounded bg-primary" style={{ width: `${shown}%` }} />
        </div>
        <input
          type="range"
          min={0}
          max={100}
          aria-label="Update progress"
          value={shown}
          onChange={(e) => {
            const v = Number(e.target.value);
            setShown(v);
            sender.current.input(v);
          }}
          onPointerUp={release}
          onKeyUp={release}
          onBlur={release}
        />
        <span className="w-10 text-right">{shown}%</span>
      </div>
      {g.kind === "kpi" && (
        <div className="flex items-center gap-2">
          <span>{kpiText(g)}</span>
          <label className="flex items-center gap-1 text-xs">
            Current
            <CurrentInput label="Current" stored={g.currentValue} onSend={(v) => save({ currentValue: v })} />
          </label>
        </div>
      )}
      {g.kind === "okr" &&
        g.keyResults.map((k) => (
          <div key={k.id} className="flex items-center gap-2 pl-3" data-testid="key-result">
            <span className="flex-1">{keyResultText(k)}</span>
            <span className="w-10 text-right">{clampProgress(k.progress)}%</span>
            <CurrentInput
              label={`Current value of ${k.title}`}
              stored={k.currentValue}
              onSend={(v) =>
                act.run(async () => {
                  await updateGoalKeyResult(k.id, v);
                  await refreshPerf(qc, "goal");
                }, "Couldn't update the key result.")
              }
            />
          </div>
        ))}
      <Alert text={act.error} />
    </div>
  );
}

function Plans() {
  const org = useOrg();
  const qc = useQueryClient();
  const act = useAct();
  const list = useQuery({ queryKey: perfKeys.pips(org), queryFn: () => getPips() });
  const [dialog, setDialog] = useState<null | "new" | string>(null);
  const rows = list.data ?? [];
  const close = async (id: string, status: "completed" | "terminated") => {
    if (
      status === "terminated" &&
      !(await askConfirm({ title: "Terminate plan", text: "Terminate this improvement plan?", confirmLabel: "Terminate", destructive: true }))
    )
      return;
    await act.run(async () => {
      await closePip(id, status);
      await refreshPerf(qc, "pip");
    }, "Couldn't close the plan.");
  };
  const editing = rows.find((p) => p.id === dialog);
  return (
    <Section title="Improvement plans" testId="pips" action={<Button onClick={() => setDialog("new")}>New improvement plan</Button>}>
      {list.data && !rows.length && <p className="text-sm text-text-muted">No improvement plans.</p>}
      {rows.map((p) => (
        <div key={p.id} className="flex flex-wrap items-center gap-2 border-t border-border py-1.5 text-sm" data-testid="pip">
          <span className="flex-1 font-medium">{name(p.employee)}</span>
          <span>{pipDone(p)}</span>
          <StatusBadge status={p.status} />
          {p.status === "active" && (
            <>
              <Button size="sm" variant="secondary" onClick={() => setDialog(p.id)}>
                Edit
              </Button>
              <Button size="sm" variant="secondary" onClick={() => void close(p.id, "completed")}>
                Complete
              </Button>
              <Button size="sm" variant="secondary" onClick={() => void close(p.id, "terminated")}>
                Terminate
              </Button>
            </>
          )}
        </div>
      ))}
      <Alert text={act.error} />
      {dialog === "new" && <NewPipDialog onClose={() => setDialog(null)} />}
      {editing && <EditPipDialog pip={editing} onClose={() => setDialog(null)} />}
    </Section>
  );
}

function Competencies({ manage }: { manage: boolean }) {
  const org = useOrg();
  const qc = useQueryClient();
  const act = useAct();
  const list = useQuery({ queryKey: perfKeys.competencies(org), queryFn: getCompetencies });
  const [draft, setDraft] = useState("");
  const [editing, setEditing] = useState<Competency | null>(null);
  const rows = useMemo(() => list.data ?? [], [list.data]);
  const refresh = () => refreshPerf(qc, "competency");
  return (
    <Section title="Competencies" testId="competencies">
      {list.data && !rows.length && <p className="text-sm text-text-muted">No competencies defined yet.</p>}
      <div className="flex flex-wrap gap-2">
        {rows.map((c) => (
          <span
            key={c.id}
            className={`rounded-full border border-border px-2 py-0.5 text-xs ${c.isActive ? "" : "line-through opacity-60"}`}
            data-testid="competency"
          >
            {c.name} · {c.category ?? "—"}
            {manage && (
              <button className="ml-1 text-text-secondary underline" aria-label={`Edit ${c.name}`} onClick={() => setEditing(c)}>
                Edit
              </button>
            )}
          </span>
        ))}
      </div>
      {manage && (
        <form
          className="flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            if (!draft.trim()) return;
            void act.run(async () => {
              await createCompetency({ name: draft.trim() });
              setDraft("");
              await refresh();
            }, "Couldn't add the competency.");
          }}
        >
          <input
            aria-label="New competency"
            placeholder="New competency (e.g. System design)"
            value={draft}
            onChange={(e) => setDraft(e.target.value)}
            className="h-9 flex-1 rounded-md border border-border bg-background px-2 text-sm"
          />
          <Button type="submit" variant="secondary">
            Add
          </Button>
        </form>
      )}
      <Alert text={act.error} />
      {editing && <CompetencyDialog competency={editing} onClose={() => setEditing(null)} />}
    </Section>
  );
}

export { ReviewDialog };
