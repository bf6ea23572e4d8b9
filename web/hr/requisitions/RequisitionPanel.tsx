// A requisition's detail panel beside the table: its six tabs and, in the footer, the same actions
// as its row menu. Texts from people (title, reasons, notes) are shown as text.
import { useState, type ReactNode } from "react";
import { X } from "lucide-react";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { formatDate, formatDateTime } from "@/ui/dates";
import { Spinner } from "@/ui/misc";
import { EmployeePhoto, StatusBadge } from "../kit/ui";
import { useApprovalInstances } from "./api";
import {
  approverText,
  employmentLabel,
  headcountProgress,
  managerName,
  salaryBand,
  statusLabel,
  stepStates,
  type ApprovalInstance,
  type Requisition,
  type RequisitionAction,
} from "./rules";

const TABS = ["Details", "Approvals", "Activity", "Linked Position", "Job Opening", "Notes"] as const;
type Tab = (typeof TABS)[number];

const postingText = (r: Requisition) => (r.jobOpeningId ? `Posted · Job ${r.jobOpeningId.slice(0, 8).toUpperCase()}` : "Not posted");

function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs text-text-muted">{label}</dt>
      <dd className="text-sm">{children}</dd>
    </div>
  );
}

function useViews() {
  const go = useMainStore((s) => s.setActiveView);
  return {
    position: () => go("hrms", { hrmsTab: "workforce" }),
    job: () => go("interview", { interviewTab: "jobs" }),
    candidates: () => go("interview", { interviewTab: "candidates" }),
  };
}

function Details({ r }: { r: Requisition }) {
  const staff = usePermission("hrms.employee.view");
  const views = useViews();
  const progress = headcountProgress(r);
  const name = managerName(r);
  return (
    <div className="flex flex-col gap-4">
      <dl className="grid grid-cols-2 gap-3">
        <Fact label="Title">{r.title}</Fact>
        <Fact label="Department">{r.department?.name ?? "—"}</Fact>
        <Fact label="Designation">{r.designation?.title ?? "—"}</Fact>
        <Fact label="Location">{r.location?.name ?? "—"}</Fact>
        <Fact label="Grade">{r.grade?.name ?? "—"}</Fact>
        <Fact label="Hiring Manager">
          {name ? (
            <span className="flex items-center gap-2">
              <EmployeePhoto name={name} fileId={r.hiringManager?.avatarFileId} size={24} />
              <span>
                {name}
                {staff && r.hiringManager?.designation?.title ? (
                  <span className="block text-xs text-text-muted">{r.hiringManager.designation.title}</span>
                ) : null}
              </span>
            </span>
          ) : (
            "—"
          )}
        </Fact>
        <Fact label="Headcount">{r.headcount}</Fact>
        <Fact label="Filled">{r.filledCount}</Fact>
        <Fact label="Employment Type">{employmentLabel(r.employmentType)}</Fact>
        <Fact label="Salary Band">{salaryBand(r)}</Fact>
        <Fact label="Target Start Date">{r.targetStartDate ? formatDate(r.targetStartDate) : "—"}</Fact>
        <Fact label="Status">{statusLabel(r.status)}</Fact>
        <Fact label="Approved On">{r.approvedAt ? formatDateTime(r.approvedAt) : "—"}</Fact>
      </dl>
      <section>
        <h4 className="text-sm font-medium">Business Reason</h4>
        <p className="whitespace-pre-wrap text-sm">{r.reason || "—"}</p>
      </section>
      <section className="flex items-center justify-between gap-2">
        <div>
          <h4 className="text-sm font-medium">Workforce Plan Position</h4>
          <p className="text-sm">{r.workforcePosition?.title ?? "—"}</p>
        </div>
        <Button size="sm" variant="secondary" onClick={views.position}>
          View Position
        </Button>
      </section>
      <section className="flex items-center justify-between gap-2">
        <div>
          <h4 className="text-sm font-medium">Posting Status</h4>
          <p className="text-sm" data-testid="posting-status">
            {postingText(r)}
          </p>
        </div>
        {r.jobOpeningId ? (
          <Button size="sm" variant="secondary" onClick={views.job}>
            View Job
          </Button>
        ) : null}
      </section>
      <section>
        <h4 className="text-sm font-medium">Headcount Progress</h4>
        <div className="flex items-center gap-2 text-sm">
          <div
            className="h-2 flex-1 overflow-hidden rounded-full bg-surface-elevated"
            role="progressbar"
            aria-valuenow={progress.pct}
            aria-label="Headcount progress"
          >
            <div className="h-full bg-primary" style={{ width: `${progress.pct}%` }} />
          </div>
          <span>{progress.text}</span>
        </div>
      </section>
      <p className="text-xs text-text-muted">{`Created on ${formatDateTime(r.createdAt)} · Last updated on ${formatDateTime(r.updatedAt)}`}</p>
    </div>
  );
}

function Approvals({ r }: { r: Requisition }) {
  const allowed = usePermission("hrms.approval.view");
  const instances = useApprovalInstances();
  if (!allowed) return <p className="text-sm text-text-muted">Approval data requires the hrms.approval.view permission.</p>;
  if (instances.isPending) return <Spinner />;
  if (instances.isError) return <p className="text-sm text-error-text">Couldn&apos;t load approval data.</p>;
  const mine = instances.data.filter((i) => i.entityType === "requisition" && i.entityId === r.id);
  if (!mine.length) return <p className="text-sm text-text-muted">No approval workflow ran for this requisition.</p>;
  return (
    <div className="flex flex-col gap-4">
      {mine.map((i) => (
        <InstanceSteps key={i.id} i={i} />
      ))}
    </div>
  );
}

function InstanceSteps({ i }: { i: ApprovalInstance }) {
  const states = stepStates(i);
  return (
    <section className="rounded-md border border-border p-3" data-testid="approval-instance">
      <div className="mb-2 flex items-center justify-between gap-2">
        <span className="text-sm font-medium">{i.workflow?.name ?? "—"}</span>
        <StatusBadge status={i.status} />
      </div>
      <ol className="flex flex-col gap-1 text-sm">
        {(i.workflow?.steps ?? []).map((s, n) => (
          <li key={s.id} className="flex items-center justify-between gap-2" data-testid="approval-step">
            <span>
              {n + 1}. {s.label} <span className="text-text-muted">{approverText(s)}</span>
            </span>
            <span className="text-xs font-medium">{states[n]}</span>
          </li>
        ))}
      </ol>
      {i.actions.length ? (
        <ul className="mt-2 flex flex-col gap-0.5 text-xs text-text-muted">
          {i.actions.map((a) => (
            <li key={a.id}>{`step ${a.stepOrder + 1} · ${formatDateTime(a.createdAt)}${a.note ? ` — ${a.note}` : ""}`}</li>
          ))}
        </ul>
      ) : null}
    </section>
  );
}

const STATUS_EVENT: Record<string, string> = { rejected: "Rejected", on_hold: "Put on hold", closed: "Closed", cancelled: "Cancelled" };
const DECIDED: Record<string, string> = { approved: "Approved", rejected: "Rejected" };

function Activity({ r }: { r: Requisition }) {
  const allowed = usePermission("hrms.approval.view");
  const instances = useApprovalInstances();
  const rows: Array<{ at: string; text: string; note?: string | null }> = [{ at: r.createdAt, text: "Requisition created" }];
  for (const i of allowed ? (instances.data ?? []).filter((x) => x.entityType === "requisition" && x.entityId === r.id) : []) {
    rows.push({ at: i.createdAt, text: "Submitted for approval", note: i.workflow?.name });
    if (i.decidedAt && i.status !== "pending") rows.push({ at: i.decidedAt, text: DECIDED[i.status] ?? "Decision recorded" });
  }
  if (r.approvedAt) rows.push({ at: r.approvedAt, text: "Approved" });
  if (STATUS_EVENT[r.status]) rows.push({ at: r.updatedAt, text: STATUS_EVENT[r.status]!, note: r.status === "rejected" ? r.rejectionReason : null });
  if (r.jobOpeningId) rows.push({ at: r.updatedAt, text: "Posted to job openings" });
  rows.sort((a, b) => b.at.localeCompare(a.at));
  return (
    <ul className="flex flex-col gap-2 text-sm" data-testid="requisition-activity">
      {rows.map((x, n) => (
        <li key={n}>
          <span className="font-medium">{x.text}</span>
          {x.note ? <span className="text-text-secondary"> — {x.note}</span> : null}
          <span className="block text-xs text-text-muted">{formatDateTime(x.at)}</span>
        </li>
      ))}
    </ul>
  );
}

function Notes({ r }: { r: Requisition }) {
  const parts = (
    [
      ["Description", r.description],
      ["Business reason", r.reason],
      ["Rejection reason", r.rejectionReason],
    ] as const
  ).filter(([, v]) => !!v);
  if (!parts.length) return <p className="text-sm text-text-muted">No notes on this requisition.</p>;
  return (
    <div className="flex flex-col gap-3">
      {parts.map(([h, v]) => (
        <section key={h}>
          <h4 className="text-sm font-medium">{h}</h4>
          <p className="whitespace-pre-wrap text-sm">{v}</p>
        </section>
      ))}
    </div>
  );
}

export function RequisitionPanel({
  r,
  reference,
  actions,
  busy,
  onAction,
  onClose,
}: {
  r: Requisition;
  reference: string;
  actions: RequisitionAction[];
  busy: boolean;
  onAction(a: RequisitionAction): void;
  onClose(): void;
}) {
  const [tab, setTab] = useState<Tab>("Details");
  const views = useViews();
  return (
    <aside
      aria-label="Requisition details"
      data-testid="requisition-panel"
      className="flex w-[26rem] shrink-0 flex-col overflow-hidden rounded-lg border border-border bg-surface text-text"
    >
      <header className="flex items-center justify-between gap-2 border-b border-border p-3">
        <div className="flex items-center gap-2">
          <span className="font-semibold">{reference}</span>
          <StatusBadge status={r.status} label={statusLabel(r.status)} />
        </div>
        <Button size="icon" variant="ghost" aria-label="Close details" onClick={onClose}>
          <X size={16} />
        </Button>
      </header>
      <div role="tablist" className="flex flex-wrap gap-1 border-b border-border px-2 py-1">
        {TABS.map((t) => (
          <button
            key={t}
            role="tab"
            type="button"
            aria-selected={tab === t}
            onClick={() => setTab(t)}
            className={`rounded px-2 py-1 text-xs ${tab === t ? "bg-primary-subtle font-medium text-on-primary-subtle" : "text-text-secondary hover:bg-surface-elevated"}`}
          >
            {t}
          </button>
        ))}
      </div>
      <div className="min-h-0 flex-1 overflow-auto p-3">
        {tab === "Details" && <Details r={r} />}
        {tab === "Approvals" && <Approvals r={r} />}
        {tab === "Activity" && <Activity r={r} />}
        {tab === "Linked Position" && (
          <div className="flex items-center justify-between gap-2 text-sm">
            <span>{r.workforcePosition?.title ?? "Not linked"}</span>
            <Button size="sm" variant="secondary" onClick={views.position}>
              View Position
            </Button>
          </div>
        )}
        {tab === "Job Opening" && (
          <div className="flex flex-col gap-2 text-sm">
            <span>{r.jobOpeningId ? postingText(r) : "No opening posted yet"}</span>
            {r.jobOpeningId ? (
              <div className="flex gap-2">
                <Button size="sm" variant="secondary" onClick={views.job}>
                  View Job
                </Button>
                <Button size="sm" variant="secondary" onClick={views.candidates}>
                  View Candidates
                </Button>
              </div>
            ) : null}
          </div>
        )}
        {tab === "Notes" && <Notes r={r} />}
      </div>
      {actions.length ? (
        <footer className="flex flex-wrap justify-end gap-2 border-t border-border p-3">
          {actions.map((a) => (
            <Button
              key={a.key}
              size="sm"
              variant={a.key === "approve" || a.key === "submit" || a.key === "post" ? "default" : "secondary"}
              disabled={busy}
              onClick={() => onAction(a)}
            >
              {a.panel}
            </Button>
          ))}
        </footer>
      ) : null}
    </aside>
  );
}
