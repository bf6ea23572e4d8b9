// Performance dialogs: a new cycle, "Assign review", "Nominate 360 reviewers", the star review,
// "Recommend action", "New goal", "Add performance goal", improvement plans, the competency editor
// and the read-only review with "Acknowledge".
// Each shows the call's failure text.
import { useState, type ReactNode } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Star } from "lucide-react";
import { Button } from "@/ui/button";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Dialog } from "@/ui/dialog";
import { formatDate } from "@/ui/dates";
import { Field } from "@/ui/input";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import { fullName } from "../kit/records";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { useOrg } from "../kit/time-api";
import { Choice } from "../kit/ui";
import {
  acknowledgePerformanceReview,
  createGoal,
  createPerformanceReview,
  createPip,
  createReviewCycle,
  cyclePageReads,
  nominatePeerReviewers,
  recommendOnReview,
  refreshPerf,
  updateCompetency,
  updatePerformanceReview,
  updatePip,
} from "./api";
import {
  competencyBody,
  CRITERIA,
  currentCycle,
  goalBody,
  name,
  nominateLabel,
  objectiveLines,
  peerCandidates,
  pipEditBody,
  recommendBody,
  RECOMMENDATIONS,
  REVIEW_STATUS,
  reviewBody,
  type Competency,
  type CompetencyForm,
  type GoalForm,
  type Objective,
  type Pip,
  type Recommendation,
  type Review,
} from "./rules";

export function useEmployees() {
  const org = useOrg();
  return (
    useQuery({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees }).data?.filter(
      (e) => e.status !== "terminated",
    ) ?? []
  );
}
export function useCycles() {
  const org = useOrg();
  return useQuery(cyclePageReads(org).cycles);
}

function Frame({ title, description, onClose, children }: { title: string; description?: string; onClose(): void; children: ReactNode }) {
  return (
    <Dialog open title={title} description={description} onOpenChange={(o) => !o && onClose()} className="max-h-[90vh] overflow-auto">
      <div className="space-y-3">{children}</div>
    </Dialog>
  );
}

function Actions({ busy, disabled, label, onClose, onSave }: { busy: boolean; disabled?: boolean; label: string; onClose(): void; onSave(): void }) {
  return (
    <div className="flex justify-end gap-2 pt-2">
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button disabled={busy || disabled} onClick={onSave}>
        {label}
      </Button>
    </div>
  );
}

function Area({ label, value, onChange, placeholder }: { label: string; value: string; onChange(v: string): void; placeholder?: string }) {
  return (
    <label className="flex flex-col gap-1 text-sm">
      <span className="font-medium">{label}</span>
      <textarea
        aria-label={label}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="min-h-20 rounded-md border border-border bg-background p-2 text-sm"
      />
    </label>
  );
}

export function CycleDialog({ onClose }: { onClose(): void }) {
  const qc = useQueryClient();
  const [f, setF] = useState({ name: "", startDate: "", endDate: "" });
  const action = useDialogAction(true, "Couldn't create the cycle.");
  return (
    <Frame title="New review cycle" description="Name the cycle and its period." onClose={onClose}>
      <Field label="Name *" value={f.name} onChange={(e) => setF({ ...f, name: e.target.value })} />
      <div className="grid grid-cols-2 gap-3">
        <Field label="Start date" type="date" value={f.startDate} onChange={(e) => setF({ ...f, startDate: e.target.value })} />
        <Field label="End date" type="date" value={f.endDate} onChange={(e) => setF({ ...f, endDate: e.target.value })} />
      </div>
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!f.name.trim()}
        label="Create cycle"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            await createReviewCycle({ name: f.name.trim(), startDate: f.startDate || null, endDate: f.endDate || null });
            await refreshPerf(qc, "cycle");
            onClose();
          })
        }
      />
    </Frame>
  );
}

/** "Assign review"; the cycle page's dialog creates manager reviews only. */
export function AssignDialog({ managerOnly, onClose }: { managerOnly?: boolean; onClose(): void }) {
  const qc = useQueryClient();
  const employees = useEmployees();
  const cycles = useCycles().data ?? [];
  const [f, setF] = useState({ cycleId: "", employeeId: "", type: "manager", reviewer: "" });
  const action = useDialogAction(true, "Couldn't assign the review.");
  const people = employees.map((e) => [e.id, fullName(e)] as const);
  return (
    <Frame title="Assign review" description="Create a performance review for an employee in a cycle." onClose={onClose}>
      <Choice
        label="Cycle *"
        value={f.cycleId}
        onChange={(v) => setF({ ...f, cycleId: v })}
        options={[["", "Select cycle"], ...cycles.map((c) => [c.id, c.name] as const)]}
      />
      <Choice label="Employee *" value={f.employeeId} onChange={(v) => setF({ ...f, employeeId: v })} options={[["", "Select employee"], ...people]} />
      {!managerOnly && (
        <Choice
          label="Type"
          value={f.type}
          onChange={(v) => setF({ ...f, type: v })}
          options={[
            ["manager", "Manager review"],
            ["peer", "Peer review (360)"],
          ]}
        />
      )}
      <Choice label="Reviewer" value={f.reviewer} onChange={(v) => setF({ ...f, reviewer: v })} options={[["", "Default (manager)"], ...people]} />
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!f.cycleId || !f.employeeId}
        label="Assign"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            const type = managerOnly ? "manager" : f.type;
            const reviewer = f.reviewer ? (type === "peer" ? { reviewerEmployeeId: f.reviewer } : { reviewerId: f.reviewer }) : {};
            await createPerformanceReview({ cycleId: f.cycleId, employeeId: f.employeeId, type, ...reviewer });
            await refreshPerf(qc, "review");
            onClose();
          })
        }
      />
    </Frame>
  );
}

export function NominateDialog({ onClose }: { onClose(): void }) {
  const qc = useQueryClient();
  const employees = useEmployees();
  const cycles = useCycles().data ?? [];
  const [f, setF] = useState({ employeeId: "", cycleId: "" });
  const [picked, setPicked] = useState<string[]>([]);
  const action = useDialogAction(true, "Couldn't nominate the reviewers.");
  const candidates = peerCandidates(employees, f.employeeId);
  const ticked = picked.filter((id) => candidates.some((e) => e.id === id));
  return (
    <Frame title="Nominate 360 reviewers" description="Request peer reviews for an employee — each nominee gets a pending review." onClose={onClose}>
      <Choice
        label="Employee *"
        value={f.employeeId}
        onChange={(v) => setF({ ...f, employeeId: v })}
        options={[["", "Select employee"], ...employees.map((e) => [e.id, fullName(e)] as const)]}
      />
      <Choice
        label="Cycle"
        value={f.cycleId}
        onChange={(v) => setF({ ...f, cycleId: v })}
        options={[["", "None"], ...cycles.map((c) => [c.id, c.name] as const)]}
      />
      <fieldset className="max-h-48 space-y-1 overflow-auto rounded-md border border-border p-2 text-sm">
        <legend className="px-1 font-medium">Reviewers</legend>
        {candidates.map((e) => (
          <label key={e.id} className="flex items-center gap-2">
            <input
              type="checkbox"
              checked={ticked.includes(e.id)}
              onChange={(ev) => setPicked(ev.target.checked ? [...ticked, e.id] : ticked.filter((x) => x !== e.id))}
            />
            {fullName(e)}
          </label>
        ))}
      </fieldset>
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!f.employeeId || ticked.length === 0}
        label={nominateLabel(ticked.length)}
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            await nominatePeerReviewers({ employeeId: f.employeeId, cycleId: f.cycleId || null, reviewerEmployeeIds: ticked });
            await refreshPerf(qc, "review");
            onClose();
          })
        }
      />
    </Frame>
  );
}

function Stars({ label, value, onChange }: { label: string; value: number; onChange(n: number): void }) {
  return (
    <div className="flex items-center justify-between gap-3 text-sm" role="group" aria-label={label}>
      <span>{label}</span>
      <span className="flex gap-1">
        {[1, 2, 3, 4, 5].map((n) => (
          <button
            key={n}
            type="button"
            aria-label={`${n} of 5`}
            aria-pressed={value >= n}
            onClick={() => onChange(value === n ? 0 : n)}
            className={value >= n ? "text-warning-text" : "text-text-muted"}
          >
            <Star size={18} fill={value >= n ? "currentColor" : "none"} />
          </button>
        ))}
      </span>
    </div>
  );
}

export function SubmitReviewDialog({ review: r, onClose }: { review: Review; onClose(): void }) {
  const qc = useQueryClient();
  const [overall, setOverall] = useState(r.overallRating ?? 0);
  const [ratings, setRatings] = useState<Record<string, number>>({ ...r.ratings });
  const [text, setText] = useState({ strengths: r.strengths ?? "", improvements: r.improvements ?? "", comments: r.comments ?? "" });
  const action = useDialogAction(true, "Couldn't submit the review.");
  return (
    <Frame title={`Review for ${name(r.employee)} · ${r.cycle?.name ?? "—"}`} onClose={onClose}>
      <Stars label="Overall rating" value={overall} onChange={setOverall} />
      {CRITERIA.map(([k, label]) => (
        <Stars key={k} label={label} value={ratings[k] ?? 0} onChange={(n) => setRatings({ ...ratings, [k]: n })} />
      ))}
      <Area label="Strengths" value={text.strengths} onChange={(v) => setText({ ...text, strengths: v })} />
      <Area label="Areas for improvement" value={text.improvements} onChange={(v) => setText({ ...text, improvements: v })} />
      <Area label="Comments" value={text.comments} onChange={(v) => setText({ ...text, comments: v })} />
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        label="Submit review"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            await updatePerformanceReview(r.id, reviewBody({ overall, ratings, ...text }));
            await refreshPerf(qc, "review");
            onClose();
          })
        }
      />
    </Frame>
  );
}

export function RecommendDialog({ review: r, onClose }: { review: Review; onClose(): void }) {
  const qc = useQueryClient();
  const [f, setF] = useState({ kind: "increment" as Recommendation, ctc: "", effectiveDate: "", objectives: "", note: "" });
  const action = useDialogAction(true, "Couldn't save the recommendation.");
  const [error, setError] = useState("");
  return (
    <Frame title="Recommend action" description={`${name(r.employee)} · ${r.cycle?.name ?? "—"}`} onClose={onClose}>
      <Choice label="Recommendation" value={f.kind} onChange={(v) => setF({ ...f, kind: v as Recommendation })} options={RECOMMENDATIONS} />
      {f.kind === "pip" ? (
        <Area label="PIP objectives * (one per line)" value={f.objectives} onChange={(v) => setF({ ...f, objectives: v })} />
      ) : (
        <>
          <Field label="Proposed CTC *" type="number" min={0} placeholder="1200000" value={f.ctc} onChange={(e) => setF({ ...f, ctc: e.target.value })} />
          <Field label="Effective date" type="date" value={f.effectiveDate} onChange={(e) => setF({ ...f, effectiveDate: e.target.value })} />
        </>
      )}
      <Area label="Note" value={f.note} onChange={(v) => setF({ ...f, note: v })} />
      <ActionError text={error || action.error} />
      <Actions
        busy={action.busy}
        label="Recommend"
        onClose={onClose}
        onSave={() => {
          const out = recommendBody(f);
          if ("error" in out) return setError(out.error);
          setError("");
          void action.run(async () => {
            await recommendOnReview(r.id, out.body);
            await refreshPerf(qc, "recommendation");
            onClose();
          });
        }}
      />
    </Frame>
  );
}

const EMPTY_GOAL: GoalForm = {
  employeeId: null,
  kind: "goal",
  cycleId: "",
  title: "",
  description: "",
  metric: "",
  target: "",
  keyResults: "",
  targetDate: "",
};

export function GoalDialog({ forOthers, onClose }: { forOthers: boolean; onClose(): void }) {
  const qc = useQueryClient();
  const employees = useEmployees();
  const cycles = useCycles().data ?? [];
  const [f, setF] = useState(EMPTY_GOAL);
  const [error, setError] = useState("");
  const action = useDialogAction(true, "Couldn't create the goal.");
  const set = (k: keyof GoalForm) => (v: string) => setF((x) => ({ ...x, [k]: v }));
  return (
    <Frame title="New goal" description="Set a goal, OKR, or KPI for yourself or a team member." onClose={onClose}>
      {forOthers && (
        <Choice
          label="Employee"
          value={f.employeeId ?? ""}
          onChange={(v) => setF({ ...f, employeeId: v || null })}
          options={[["", "Myself"], ...employees.map((e) => [e.id, fullName(e)] as const)]}
        />
      )}
      <Choice
        label="Kind"
        value={f.kind}
        onChange={(v) => setF({ ...f, kind: v as GoalForm["kind"] })}
        options={[
          ["goal", "Goal"],
          ["okr", "OKR"],
          ["kpi", "KPI"],
        ]}
      />
      <Choice label="Cycle" value={f.cycleId} onChange={set("cycleId")} options={[["", "None"], ...cycles.map((c) => [c.id, c.name] as const)]} />
      <Field label="Title *" value={f.title} onChange={(e) => set("title")(e.target.value)} />
      <Area label="Description" value={f.description} onChange={set("description")} />
      {f.kind === "kpi" && (
        <div className="grid grid-cols-2 gap-3">
          <Field label="Metric *" placeholder="Release cadence" value={f.metric} onChange={(e) => set("metric")(e.target.value)} />
          <Field label="Target *" type="number" value={f.target} onChange={(e) => set("target")(e.target.value)} />
        </div>
      )}
      {f.kind === "okr" && <Area label={'Key results (one per line, "title | target | unit")'} value={f.keyResults} onChange={set("keyResults")} />}
      <Field label="Target date" type="date" value={f.targetDate} onChange={(e) => set("targetDate")(e.target.value)} />
      <ActionError text={error || action.error} />
      <Actions
        busy={action.busy}
        label="Create goal"
        onClose={onClose}
        onSave={() => {
          const out = goalBody(f);
          if ("error" in out) return setError(out.error);
          setError("");
          void action.run(async () => {
            await createGoal(out.body);
            await refreshPerf(qc, "goal");
            onClose();
          });
        }}
      />
    </Frame>
  );
}

/** The user's own goal for a cycle, the current one unless another is picked. */
export function PerformanceGoalDialog({ employeeId, onClose }: { employeeId: string; onClose(): void }) {
  const qc = useQueryClient();
  const cycles = useCycles().data ?? [];
  const current = currentCycle(cycles, dayIn(new Date(), getDisplayTimeZone()));
  const [f, setF] = useState<GoalForm>({ ...EMPTY_GOAL, employeeId });
  const [picked, setPicked] = useState(false);
  const [error, setError] = useState("");
  const action = useDialogAction(true, "Couldn't create the goal.");
  const cycleId = picked ? f.cycleId : (current?.id ?? "");
  return (
    <Frame title="Add performance goal" description="Define a measurable goal for the current performance cycle." onClose={onClose}>
      <Field label="Goal title *" placeholder="e.g. Improve design delivery" value={f.title} onChange={(e) => setF({ ...f, title: e.target.value })} />
      <Area label="Description" value={f.description} onChange={(v) => setF({ ...f, description: v })} />
      <Choice
        label="Cycle"
        value={cycleId}
        onChange={(v) => {
          setPicked(true);
          setF({ ...f, cycleId: v });
        }}
        options={[["", "None"], ...cycles.map((c) => [c.id, c.name] as const)]}
      />
      <Field label="Target completion" type="date" value={f.targetDate} onChange={(e) => setF({ ...f, targetDate: e.target.value })} />
      <ActionError text={error || action.error} />
      <Actions
        busy={action.busy}
        label="Add goal"
        onClose={onClose}
        onSave={() => {
          const out = goalBody({ ...f, kind: "goal", cycleId });
          if ("error" in out) return setError(out.error);
          setError("");
          void action.run(async () => {
            await createGoal(out.body);
            await refreshPerf(qc, "goal");
            onClose();
          });
        }}
      />
    </Frame>
  );
}

export function CompetencyDialog({ competency: c, onClose }: { competency: Competency; onClose(): void }) {
  const qc = useQueryClient();
  const [f, setF] = useState<CompetencyForm>({ name: c.name, category: c.category ?? "", description: c.description ?? "", isActive: c.isActive });
  const [error, setError] = useState("");
  const action = useDialogAction(true, "Couldn't save the competency.");
  return (
    <Frame title="Edit competency" description={c.name} onClose={onClose}>
      <Field label="Name *" value={f.name} onChange={(e) => setF({ ...f, name: e.target.value })} />
      <Field label="Category" value={f.category} onChange={(e) => setF({ ...f, category: e.target.value })} />
      <Area label="Description" value={f.description} onChange={(v) => setF({ ...f, description: v })} />
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" checked={f.isActive} onChange={(e) => setF({ ...f, isActive: e.target.checked })} />
        Active
      </label>
      <ActionError text={error || action.error} />
      <Actions
        busy={action.busy}
        label="Save"
        onClose={onClose}
        onSave={() => {
          const out = competencyBody(f);
          if ("error" in out) return setError(out.error);
          setError("");
          void action.run(async () => {
            await updateCompetency(c.id, out.body);
            await refreshPerf(qc, "competency");
            onClose();
          });
        }}
      />
    </Frame>
  );
}

export function NewPipDialog({ onClose }: { onClose(): void }) {
  const qc = useQueryClient();
  const employees = useEmployees();
  const [f, setF] = useState({ employeeId: "", objectives: "", endDate: "", notes: "" });
  const action = useDialogAction(true, "Couldn't start the plan.");
  const objectives = objectiveLines(f.objectives);
  return (
    <Frame title="New improvement plan" description="Start a performance improvement plan for an employee." onClose={onClose}>
      <Choice
        label="Employee *"
        value={f.employeeId}
        onChange={(v) => setF({ ...f, employeeId: v })}
        options={[["", "Select employee"], ...employees.map((e) => [e.id, fullName(e)] as const)]}
      />
      <Area label="Objectives * (one per line)" value={f.objectives} onChange={(v) => setF({ ...f, objectives: v })} />
      <Field label="Review by" type="date" value={f.endDate} onChange={(e) => setF({ ...f, endDate: e.target.value })} />
      <Area label="Notes" value={f.notes} onChange={(v) => setF({ ...f, notes: v })} />
      <ActionError text={action.error} />
      <Actions
        busy={action.busy}
        disabled={!f.employeeId || !objectives.length}
        label="Start plan"
        onClose={onClose}
        onSave={() =>
          void action.run(async () => {
            await createPip({ employeeId: f.employeeId, objectives, endDate: f.endDate || null, notes: f.notes.trim() || null });
            await refreshPerf(qc, "pip");
            onClose();
          })
        }
      />
    </Frame>
  );
}

export function EditPipDialog({ pip, onClose }: { pip: Pip; onClose(): void }) {
  const qc = useQueryClient();
  const [endDate, setEndDate] = useState(pip.endDate ?? "");
  const [notes, setNotes] = useState(pip.notes ?? "");
  const [rows, setRows] = useState<Objective[]>(pip.objectives.map((o) => ({ ...o })));
  const [error, setError] = useState("");
  const action = useDialogAction(true, "Couldn't save the plan.");
  const setRow = (i: number, o: Partial<Objective>) => setRows(rows.map((r, j) => (j === i ? { ...r, ...o } : r)));
  return (
    <Frame title="Edit improvement plan" description={`Update objectives and the review date for ${name(pip.employee)}.`} onClose={onClose}>
      <Field label="Review by" type="date" value={endDate} onChange={(e) => setEndDate(e.target.value)} />
      {rows.map((r, i) => (
        <div key={i} className="flex items-end gap-2" data-testid="objective-row">
          <Field label="Objective" value={r.title} onChange={(e) => setRow(i, { title: e.target.value })} />
          <Field label="Due" type="date" value={r.dueDate ?? ""} onChange={(e) => setRow(i, { dueDate: e.target.value })} />
          <Choice
            label="Status"
            value={r.status}
            onChange={(v) => setRow(i, { status: v })}
            options={[
              ["pending", "Pending"],
              ["in_progress", "In progress"],
              ["done", "Done"],
              ["missed", "Missed"],
            ]}
          />
          <Button variant="ghost" size="sm" onClick={() => setRows(rows.filter((_, j) => j !== i))}>
            Remove
          </Button>
        </div>
      ))}
      <Button variant="secondary" size="sm" onClick={() => setRows([...rows, { title: "", dueDate: null, status: "pending" }])}>
        Add
      </Button>
      <Area label="Notes" value={notes} onChange={setNotes} />
      <ActionError text={error || action.error} />
      <Actions
        busy={action.busy}
        label="Save"
        onClose={onClose}
        onSave={() => {
          const out = pipEditBody(endDate, notes, rows);
          if ("error" in out) return setError(out.error);
          setError("");
          void action.run(async () => {
            await updatePip(pip.id, out.body);
            await refreshPerf(qc, "pip");
            onClose();
          });
        }}
      />
    </Frame>
  );
}

/** The read-only review of My Performance, with "Acknowledge" for a submitted review. */
export function ReviewDialog({ review: r, mine, onClose }: { review: Review; mine: boolean; onClose(): void }) {
  const qc = useQueryClient();
  const action = useDialogAction(true, "Couldn't acknowledge the review.");
  return (
    <Frame title="Performance Review" description={r.cycle?.name ?? undefined} onClose={onClose}>
      <div className="text-sm" data-testid="review-detail">
        <div>Overall rating: {r.overallRating ? `${r.overallRating}/5` : "—"}</div>
        <div>Status: {REVIEW_STATUS[r.status] ?? r.status}</div>
        {r.submittedAt && <div>Submitted {formatDate(r.submittedAt)}</div>}
        {CRITERIA.filter(([k]) => (r.ratings[k] ?? 0) > 0).map(([k, label]) => (
          <div key={k}>
            {label}: {r.ratings[k]}/5
          </div>
        ))}
        {r.strengths && <p>Strengths: {r.strengths}</p>}
        {r.improvements && <p>Areas for improvement: {r.improvements}</p>}
        {r.comments && <p>Manager comments: {r.comments}</p>}
      </div>
      <ActionError text={action.error} />
      <div className="flex justify-end gap-2 pt-2">
        <Button variant="ghost" onClick={onClose}>
          Close
        </Button>
        {mine && r.status === "submitted" && (
          <Button
            disabled={action.busy}
            onClick={() =>
              void action.run(async () => {
                await acknowledgePerformanceReview(r.id);
                await refreshPerf(qc, "review");
                onClose();
              })
            }
          >
            Acknowledge
          </Button>
        )}
      </div>
    </Frame>
  );
}
