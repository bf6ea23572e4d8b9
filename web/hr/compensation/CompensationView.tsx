// Compensation for HR: revisions with their panel and the actions their status and the user's rights
// offer, salary structures with the active assignments, components and increment cycles. The page
// `compensation` and the hub's tab show the same view.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "@/api/errors";
import { usePermission } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { askConfirm, askNote } from "@/ui/confirm";
import { formatDate } from "@/ui/dates";
import { EmptyState } from "@/ui/misc";
import { formatMoney } from "../kit/money";
import { fullName } from "../kit/records";
import { useOrg } from "../kit/time-api";
import { HrError, StatusBadge } from "../kit/ui";
import {
  closeSalaryAssignment,
  compensationRevisionAction,
  compKeys,
  getCompensationCycles,
  getCompensationRevisions,
  getSalaryAssignments,
  getSalaryComponents,
  getSalaryStructures,
  refreshComp,
  type Assignment,
  type Component,
  type Cycle,
  type Revision,
  type Structure,
} from "./api";
import { AssignmentDialog, ComponentDialog, CycleDialog, RevisionDialog, StructureDialog } from "./CompensationDialogs";
import { ACTION_LABELS, actionBody, cycleLine, lineValue, revisionActions, revisionWhen, salarySummary, statusText, type RevisionAction } from "./rules";

const TABS = ["Revisions", "Structures", "Components", "Cycles"] as const;
const STATUSES = ["draft", "pending", "hr_review", "approved", "applied", "rejected", "cancelled"];
const COMPUTATIONS: Record<string, string> = { fixed: "fixed", percent_of_ctc: "% of CTC", percent_of_basic: "% of basic" };
const day = (d: string) => formatDate(d);

export default function CompensationView() {
  const [tab, setTab] = useState<(typeof TABS)[number]>("Revisions");
  return (
    <div className="space-y-4 text-text" data-testid="compensation">
      <div role="tablist" aria-label="Compensation" className="flex gap-2 border-b border-border">
        {TABS.map((t) => (
          <button
            key={t}
            role="tab"
            aria-selected={tab === t}
            className={`px-3 py-2 text-sm ${tab === t ? "border-b-2 border-primary font-medium" : "text-text-secondary"}`}
            onClick={() => setTab(t)}
          >
            {t}
          </button>
        ))}
      </div>
      {tab === "Revisions" && <Revisions />}
      {tab === "Structures" && <Structures />}
      {tab === "Components" && <Components />}
      {tab === "Cycles" && <Cycles />}
    </div>
  );
}

function Revisions() {
  const org = useOrg();
  const create = usePermission("hrms.compensation.create");
  const manage = usePermission("hrms.compensation.manage");
  const [status, setStatus] = useState("");
  const [open, setOpen] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const list = useQuery({ queryKey: compKeys.revisions(org, status), queryFn: () => getCompensationRevisions(status) });
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;
  const rows = list.data ?? [];
  return (
    <div className="space-y-3">
      <div className="flex items-center justify-between gap-3">
        <select
          aria-label="Status"
          className="h-9 rounded-md border border-border bg-background px-2 text-sm"
          value={status}
          onChange={(e) => setStatus(e.target.value)}
        >
          <option value="">All statuses</option>
          {STATUSES.map((s) => (
            <option key={s} value={s}>
              {statusText(s)}
            </option>
          ))}
        </select>
        {(create || manage) && <Button onClick={() => setCreating(true)}>New revision</Button>}
      </div>
      {list.data && rows.length === 0 && <EmptyState title="No revisions" description="Increments, promotions, transfers and bonuses appear here." />}
      {rows.map((r) => (
        <div key={r.id} data-testid="revision" data-status={r.status} className="rounded-lg border border-border bg-surface">
          <button
            className="flex w-full items-center gap-3 p-3 text-left text-sm"
            aria-expanded={open === r.id}
            onClick={() => setOpen(open === r.id ? null : r.id)}
          >
            <span className="flex-1">
              <span className="font-medium">
                {r.employee ? fullName(r.employee) : "—"} — {r.type}
              </span>
              <span className="block text-xs text-text-secondary">{revisionWhen(r, day)}</span>
            </span>
            <StatusBadge status={r.status} />
          </button>
          {open === r.id && <RevisionPanel revision={r} create={create} manage={manage} />}
        </div>
      ))}
      {creating && <RevisionDialog onClose={() => setCreating(false)} />}
    </div>
  );
}

function RevisionPanel({ revision: r, create, manage }: { revision: Revision; create: boolean; manage: boolean }) {
  const qc = useQueryClient();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const money = (v: number) => formatMoney(v, r.currency);
  const act = async (action: RevisionAction) => {
    const note = action === "reject" ? await askNote({ title: "Reject revision", label: "Rejection note", confirmLabel: "Reject", destructive: true }) : "";
    const body = actionBody(action, note);
    if (!body) return;
    setBusy(true);
    setError("");
    try {
      await compensationRevisionAction(r.id, action, body);
      await refreshComp(qc, "revision");
    } catch (e) {
      setError(errorMessage(e, "Action failed."));
    } finally {
      setBusy(false);
    }
  };
  const actions = revisionActions(r.status, { create, manage });
  return (
    <div className="space-y-1 border-t border-border p-3 text-sm" data-testid="revision-panel">
      <div>
        <span className="text-text-secondary">Current salary: </span>
        {salarySummary(r.currentSalary, money)}
      </div>
      <div>
        <span className="text-text-secondary">{r.type === "bonus" ? "Bonus: " : "Proposed salary: "}</span>
        {r.type === "bonus" ? `Bonus ${money(r.bonusAmount ?? 0)} ${r.currency}` : salarySummary(r.proposedSalary, money)}
      </div>
      {r.recommendedBy && <div>Recommended by {fullName(r.recommendedBy)}</div>}
      {r.reason && <div>Reason: {r.reason}</div>}
      {r.reviewNote && <div>Review note: {r.reviewNote}</div>}
      {actions.length > 0 && (
        <div className="flex flex-wrap gap-2 pt-2">
          {actions.map((a) => (
            <Button key={a} size="sm" variant={a === "reject" || a === "cancel" ? "secondary" : "default"} disabled={busy} onClick={() => void act(a)}>
              {ACTION_LABELS[a]}
            </Button>
          ))}
        </div>
      )}
      {error && (
        <p role="alert" className="text-xs text-error-text">
          {error}
        </p>
      )}
    </div>
  );
}

function Structures() {
  const org = useOrg();
  const qc = useQueryClient();
  const manage = usePermission("hrms.compensation.manage");
  const structures = useQuery({ queryKey: compKeys.structures(org), queryFn: getSalaryStructures });
  const assignments = useQuery({ queryKey: compKeys.assignments(org), queryFn: getSalaryAssignments });
  const [editing, setEditing] = useState<Structure | null | undefined>(undefined);
  const [assigning, setAssigning] = useState(false);
  const [error, setError] = useState("");
  const failed = [structures, assignments].find((q) => q.isError);
  if (failed)
    return (
      <HrError
        error={failed.error}
        onRetry={() => {
          void structures.refetch();
          void assignments.refetch();
        }}
      />
    );
  const active = (assignments.data ?? []).filter((a) => a.status === "active");
  const close = async (a: Assignment) => {
    if (!(await askConfirm({ title: "Close assignment", text: "Close this salary assignment?", confirmLabel: "Close", destructive: true }))) return;
    setError("");
    try {
      await closeSalaryAssignment(a.id);
      await refreshComp(qc, "assignment");
    } catch (e) {
      setError(errorMessage(e, "Couldn't close the assignment."));
    }
  };
  return (
    <div className="space-y-4">
      {manage && (
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setAssigning(true)}>
            Assign structure
          </Button>
          <Button onClick={() => setEditing(null)}>New structure</Button>
        </div>
      )}
      {structures.data?.length === 0 && <EmptyState title="No salary structures" description="Define structures to standardise compensation." />}
      <div className="grid gap-3 md:grid-cols-2">
        {(structures.data ?? []).map((s) => (
          <div key={s.id} data-testid="structure" className="space-y-2 rounded-lg border border-border bg-surface p-3 text-sm">
            <div className="flex items-center gap-2">
              <span className="flex-1 font-medium">{s.name}</span>
              <StatusBadge status={s.isActive ? "active" : "inactive"} />
              {manage && (
                <Button size="sm" variant="ghost" onClick={() => setEditing(s)}>
                  Edit
                </Button>
              )}
            </div>
            {s.description && <p className="text-text-secondary">{s.description}</p>}
            {s.components.length === 0 ? (
              <p className="text-text-secondary">No components.</p>
            ) : (
              <ul className="space-y-0.5">
                {s.components.map((l) => (
                  <li key={l.id} className="flex gap-2">
                    <span className="flex-1">{l.component?.name ?? "—"}</span>
                    <span className="text-text-secondary">{COMPUTATIONS[l.computation] ?? l.computation}</span>
                    <span className="tabular-nums">{lineValue(l.computation, l.value)}</span>
                  </li>
                ))}
              </ul>
            )}
          </div>
        ))}
      </div>
      <section className="space-y-2">
        <h3 className="font-medium">Active assignments ({active.length})</h3>
        {error && (
          <p role="alert" className="text-xs text-error-text">
            {error}
          </p>
        )}
        {assignments.data && active.length === 0 && <p className="text-sm text-text-secondary">No assignments yet.</p>}
        {active.map((a) => (
          <div key={a.id} data-testid="assignment" className="flex items-center gap-3 rounded-lg border border-border bg-surface p-3 text-sm">
            <span className="flex-1 font-medium">{a.employee ? fullName(a.employee) : "—"}</span>
            <span>{a.structure?.name ?? "—"}</span>
            <span className="tabular-nums">{formatMoney(a.ctcMonthly, a.currency)} / month</span>
            <span className="text-text-secondary">from {day(a.effectiveFrom)}</span>
            {manage && (
              <Button size="sm" variant="ghost" onClick={() => void close(a)}>
                Close
              </Button>
            )}
          </div>
        ))}
      </section>
      {editing !== undefined && <StructureDialog structure={editing} onClose={() => setEditing(undefined)} />}
      {assigning && <AssignmentDialog structures={(structures.data ?? []).filter((s) => s.isActive)} onClose={() => setAssigning(false)} />}
    </div>
  );
}

function Components() {
  const org = useOrg();
  const manage = usePermission("hrms.compensation.manage");
  const list = useQuery({ queryKey: compKeys.components(org), queryFn: getSalaryComponents });
  const [editing, setEditing] = useState<Component | null | undefined>(undefined);
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;
  return (
    <div className="space-y-3">
      {manage && (
        <div className="flex justify-end">
          <Button onClick={() => setEditing(null)}>New component</Button>
        </div>
      )}
      {list.data?.length === 0 && <EmptyState title="No components" description="Create reusable earnings and deductions for salary structures." />}
      {(list.data ?? []).map((c) => (
        <div key={c.id} data-testid="component" className="flex items-center gap-3 rounded-lg border border-border bg-surface p-3 text-sm">
          <span className="flex-1">
            <span className="font-medium">{c.name}</span> <span className="text-text-secondary">({c.code})</span>
          </span>
          <StatusBadge status={c.type} label={c.type} tone={c.type === "earning" ? "green" : "red"} />
          {c.taxable && <span className="text-xs text-text-secondary">taxable</span>}
          <StatusBadge status={c.isActive ? "active" : "inactive"} />
          {manage && (
            <Button size="sm" variant="ghost" onClick={() => setEditing(c)}>
              Edit
            </Button>
          )}
        </div>
      ))}
      {editing !== undefined && <ComponentDialog component={editing} onClose={() => setEditing(undefined)} />}
    </div>
  );
}

function Cycles() {
  const org = useOrg();
  const manage = usePermission("hrms.compensation.manage");
  const list = useQuery({ queryKey: compKeys.cycles(org), queryFn: getCompensationCycles });
  const [editing, setEditing] = useState<Cycle | null | undefined>(undefined);
  if (list.isError) return <HrError error={list.error} onRetry={() => void list.refetch()} />;
  return (
    <div className="space-y-3">
      {manage && (
        <div className="flex justify-end">
          <Button onClick={() => setEditing(null)}>New cycle</Button>
        </div>
      )}
      {list.data?.length === 0 && <EmptyState title="No cycles" description="Create an increment cycle to group compensation revisions." />}
      {(list.data ?? []).map((c) => (
        <div key={c.id} data-testid="cycle" className="flex items-center gap-3 rounded-lg border border-border bg-surface p-3 text-sm">
          <span className="flex-1">
            <span className="font-medium">{c.name}</span>
            <span className="block text-xs text-text-secondary">{cycleLine(c, day, (v) => formatMoney(v, "INR"))}</span>
          </span>
          <StatusBadge status={c.status} />
          {manage && (
            <Button size="sm" variant="ghost" onClick={() => setEditing(c)}>
              Edit
            </Button>
          )}
        </div>
      ))}
      {editing !== undefined && <CycleDialog cycle={editing} onClose={() => setEditing(undefined)} />}
    </div>
  );
}
