// Probation: the status filter, "Probation ({n})" with expandable records, their reviews (completed by
// any viewer while open), "Record decision" and "Start probation" for managers.
import { Fragment, useState } from "react";
import { errorMessage } from "@/api/errors";
import { usePermission } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { formatDate } from "@/ui/dates";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { Spinner } from "@/ui/misc";
import { useEmployees } from "../employees/queries";
import { completeProbationReview, decideProbation, startProbation, useLifecycleRefresh, useProbation } from "../kit/lifecycle";
import { fullName } from "../kit/records";
import { Choice, HrError, StatusBadge } from "../kit/ui";
import {
  decisionBody,
  endOf,
  isOpen,
  overdueCount,
  probationName,
  reviewBody,
  reviewLine,
  startBody,
  STATUSES,
  type ProbationRecord,
  type Review,
} from "./rules";

const day = (v: string) => formatDate(v);

function ReviewRow({ p, r }: { p: ProbationRecord; r: Review }) {
  const refresh = useLifecycleRefresh();
  const [rating, setRating] = useState("");
  const [comments, setComments] = useState("");
  const complete = async () => {
    try {
      await completeProbationReview(p.id, r.id, reviewBody(rating, comments));
      await refresh("probation");
    } catch (e) {
      toast.error(errorMessage(e));
    }
  };
  return (
    <li className="space-y-1 py-1.5" data-testid="probation-review">
      <div>
        <span className="font-medium">{`${r.kind} review`}</span> <span className="text-text-muted">{reviewLine(r, day)}</span>
      </div>
      {!r.completedAt && isOpen(p) ? (
        <div className="flex flex-wrap items-center gap-2">
          <Input
            aria-label="Rating"
            placeholder="1–5"
            type="number"
            min={1}
            max={5}
            className="w-20"
            value={rating}
            onChange={(e) => setRating(e.target.value)}
          />
          <Input aria-label="Comments" placeholder="Comments" className="w-64" value={comments} onChange={(e) => setComments(e.target.value)} />
          <Button size="sm" onClick={() => void complete()}>
            Complete
          </Button>
        </div>
      ) : null}
    </li>
  );
}

function DecisionDialog({ p, onClose }: { p: ProbationRecord; onClose: () => void }) {
  const refresh = useLifecycleRefresh();
  const [decision, setDecision] = useState("confirmed");
  const [ext, setExt] = useState("30");
  const [reason, setReason] = useState("");
  const submit = async () => {
    try {
      await decideProbation(p.id, decisionBody(decision, ext, reason));
      await refresh("probation");
      onClose();
    } catch {
      toast.error("Couldn't record the decision.");
    }
  };
  return (
    <Dialog
      open
      title="Probation decision"
      description={`Close ${probationName(p) || "this employee"}'s probation period.`}
      onOpenChange={(o) => (o ? null : onClose())}
    >
      <div className="flex flex-col gap-3">
        <Choice
          label="Decision"
          value={decision}
          onChange={setDecision}
          options={[
            ["confirmed", "Confirm employment"],
            ["extended", "Extend probation"],
            ["terminated", "Terminate"],
          ]}
        />
        {decision === "extended" ? (
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">Extension (days)</span>
            <Input aria-label="Extension (days)" type="number" min={1} value={ext} onChange={(e) => setExt(e.target.value)} />
          </label>
        ) : null}
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Reason</span>
          <Input aria-label="Reason" placeholder="Optional note for the record" value={reason} onChange={(e) => setReason(e.target.value)} />
        </label>
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button onClick={() => void submit()}>Record decision</Button>
      </div>
    </Dialog>
  );
}

function StartDialog({ onClose }: { onClose: () => void }) {
  const refresh = useLifecycleRefresh();
  const employees = (useEmployees().data ?? []).filter((e) => e.status !== "terminated");
  const [employeeId, setEmployeeId] = useState("");
  const [startDate, setStartDate] = useState("");
  const [duration, setDuration] = useState("90");
  const [reviewer, setReviewer] = useState("");
  const submit = async () => {
    try {
      await startProbation(startBody(employeeId, startDate, duration, reviewer));
      await refresh("probation");
      onClose();
    } catch (e) {
      toast.error(errorMessage(e));
    }
  };
  const people = employees.map((e) => [e.id, fullName(e)] as const);
  return (
    <Dialog open title="Start probation" description="Manually place an employee on a probation period." onOpenChange={(o) => (o ? null : onClose())}>
      <div className="flex flex-col gap-3">
        <Choice label="Employee *" value={employeeId} onChange={setEmployeeId} options={[["", "Select…"], ...people]} />
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Start date</span>
          <Input aria-label="Start date" type="date" value={startDate} onChange={(e) => setStartDate(e.target.value)} />
        </label>
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">Duration (days)</span>
          <Input aria-label="Duration (days)" type="number" value={duration} onChange={(e) => setDuration(e.target.value)} />
        </label>
        <Choice label="Reviewer" value={reviewer} onChange={setReviewer} options={[["", "Default (manager)"], ...people]} />
      </div>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button disabled={!employeeId} onClick={() => void submit()}>
          Start
        </Button>
      </div>
    </Dialog>
  );
}

export default function ProbationTab() {
  const view = usePermission("hrms.probation.view");
  const manage = usePermission("hrms.probation.manage");
  const [status, setStatus] = useState("");
  const list = useProbation(status, view);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [deciding, setDeciding] = useState<ProbationRecord | null>(null);
  const [starting, setStarting] = useState(false);
  if (!view) return <p className="py-10 text-center text-sm text-text-muted">Probation requires the hrms.probation.view permission.</p>;
  const now = new Date();
  return (
    <div className="space-y-3">
      <div className="flex items-center gap-2">
        <select
          aria-label="Status"
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          value={status}
          onChange={(e) => setStatus(e.target.value)}
        >
          <option value="">All statuses</option>
          {STATUSES.map((s) => (
            <option key={s} value={s} className="capitalize">
              {s}
            </option>
          ))}
        </select>
        {manage ? (
          <Button className="ml-auto" onClick={() => setStarting(true)}>
            Start probation
          </Button>
        ) : null}
      </div>
      {list.isPending ? (
        <Spinner />
      ) : list.isError ? (
        <HrError error={list.error} onRetry={() => void list.refetch()} />
      ) : !list.data.length ? (
        <div className="py-10 text-center">
          <h2 className="text-base font-semibold">No probation records</h2>
          <p className="mt-1 text-sm text-text-muted">Probation starts automatically when a hire is converted to an employee.</p>
        </div>
      ) : (
        <section>
          <h2 className="mb-2 text-base font-semibold">{`Probation (${list.data.length})`}</h2>
          <ul className="divide-y divide-border rounded-md border border-border">
            {list.data.map((p) => {
              const late = overdueCount(p, now);
              return (
                <Fragment key={p.id}>
                  <li>
                    <button
                      data-testid="probation-row"
                      data-id={p.id}
                      className="flex w-full items-center gap-3 px-3 py-2 text-left text-sm hover:bg-surface-elevated"
                      onClick={() => setExpanded(expanded === p.id ? null : p.id)}
                    >
                      <span className="font-medium">{probationName(p) || "—"}</span>
                      <span className="text-text-muted">{`ends ${day(endOf(p))}`}</span>
                      {late ? (
                        <span className="rounded-full bg-red-100 px-2 py-0.5 text-xs text-red-800 dark:bg-red-900/50 dark:text-red-200">{`${late} overdue`}</span>
                      ) : null}
                      <span className="ml-auto">
                        <StatusBadge status={p.status} />
                      </span>
                    </button>
                    {expanded === p.id ? (
                      <div className="space-y-2 px-3 pb-3 text-sm" data-testid="probation-detail">
                        <div className="flex items-center justify-between">
                          <span>{`${day(p.startDate)} → ${day(endOf(p))} · ${p.durationDays} days`}</span>
                          {manage && isOpen(p) ? (
                            <Button size="sm" onClick={() => setDeciding(p)}>
                              Record decision
                            </Button>
                          ) : null}
                        </div>
                        <ul className="divide-y divide-border">
                          {p.reviews.map((r) => (
                            <ReviewRow key={r.id} p={p} r={r} />
                          ))}
                        </ul>
                      </div>
                    ) : null}
                  </li>
                </Fragment>
              );
            })}
          </ul>
        </section>
      )}
      {deciding ? <DecisionDialog p={deciding} onClose={() => setDeciding(null)} /> : null}
      {starting ? <StartDialog onClose={() => setStarting(false)} /> : null}
    </div>
  );
}
