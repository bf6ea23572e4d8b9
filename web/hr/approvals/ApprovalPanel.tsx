// An approval request's side panel: Details with up to ten context facts, the Approval History and
// the Comments; for a pending request of the caller's inbox, the note and the decision buttons.
import { useState, type ReactNode } from "react";
import { X } from "lucide-react";
import { Button } from "@/ui/button";
import { formatDate, formatDateTime } from "@/ui/dates";
import { StatusBadge } from "../kit/ui";
import { useApprovalRequest } from "./api";
import { stepStates } from "../requisitions/rules";
import { approvalRef, approverLabel, contextFacts, currentStepText, dueInfo, entityLabel, requestTitle, requesterName, type ApprovalRequest } from "./rules";

type Tab = "details" | "history" | "comments";

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="grid grid-cols-[9rem_1fr] gap-2 text-sm">
      <dt className="text-text-muted">{label}</dt>
      <dd className="break-words">{children}</dd>
    </div>
  );
}

const decisionWord = (d: string) => (d === "approve" ? "approved" : d === "reject" ? "rejected" : d);

export function ApprovalPanel({
  request: row,
  decidable,
  busy,
  onDecide,
  onClose,
}: {
  request: ApprovalRequest;
  /** A pending request waiting for the caller. */
  decidable: boolean;
  busy: boolean;
  onDecide(decision: "approve" | "reject", note: string): Promise<boolean>;
  onClose(): void;
}) {
  const one = useApprovalRequest(row);
  const i = one.data ?? row;
  const [tab, setTab] = useState<Tab>("details");
  const [note, setNote] = useState("");
  const now = new Date();
  const due = dueInfo(i, now);
  const requester = i.requesterEmployee as (ApprovalRequest["requesterEmployee"] & { workEmail?: string | null; department?: { name: string } | null }) | null;
  const comments = i.actions.filter((a) => a.note);
  const states = stepStates(i);
  const decide = async (d: "approve" | "reject") => {
    if (await onDecide(d, note)) setNote("");
  };
  const tabs: Array<[Tab, string]> = [
    ["details", "Details"],
    ["history", "Approval History"],
    ["comments", `Comments (${comments.length})`],
  ];
  return (
    <aside
      aria-label="Approval request"
      data-testid="approval-panel"
      className="flex w-[26rem] shrink-0 flex-col overflow-hidden rounded-lg border border-border bg-surface text-text"
    >
      <header className="flex items-center justify-between gap-2 border-b border-border p-3">
        <div className="flex items-center gap-2">
          <span className="font-semibold">{approvalRef(i, now.getFullYear())}</span>
          <StatusBadge status={i.status} />
        </div>
        <Button size="icon" variant="ghost" aria-label="Close details" onClick={onClose}>
          <X size={16} />
        </Button>
      </header>
      <div role="tablist" className="flex gap-1 border-b border-border px-2 py-1">
        {tabs.map(([t, label]) => (
          <button
            key={t}
            role="tab"
            type="button"
            aria-selected={tab === t}
            onClick={() => setTab(t)}
            className={`rounded px-2 py-1 text-xs ${tab === t ? "bg-primary-subtle font-medium text-on-primary-subtle" : "text-text-secondary hover:bg-surface-elevated"}`}
          >
            {label}
          </button>
        ))}
      </div>
      <div className="min-h-0 flex-1 overflow-auto p-3">
        {one.isError && <p className="text-sm text-error-text">Couldn&apos;t load this approval.</p>}
        {!one.isError && tab === "details" && (
          <dl className="flex flex-col gap-2">
            <Row label="Title">{requestTitle(i)}</Row>
            <Row label="Entity Type">{entityLabel(i.entityType)}</Row>
            <Row label="Employee">
              {requesterName(i)}
              {requester?.workEmail ? <span className="block text-xs text-text-muted">{requester.workEmail}</span> : null}
            </Row>
            <Row label="Department">{requester?.department?.name ?? "—"}</Row>
            {contextFacts(i.context).map(([label, value]) => (
              <Row key={label} label={label}>
                {value}
              </Row>
            ))}
            <Row label="Workflow">{i.workflow?.name ?? "—"}</Row>
            <Row label="Current Step">{i.status === "pending" ? currentStepText(i) : "—"}</Row>
            <Row label="Submitted On">{formatDateTime(i.createdAt)}</Row>
            <Row label="Due Date">
              {formatDate(due.due)}
              {due.note ? <span className={`ml-1 ${due.overdue ? "text-warning-text" : "text-text-muted"}`}>{due.note}</span> : null}
            </Row>
            <Row label="Status">
              <StatusBadge status={i.status} />
            </Row>
            <Row label="Decided On">{i.decidedAt ? formatDateTime(i.decidedAt) : "—"}</Row>
          </dl>
        )}
        {!one.isError && tab === "history" && (
          <div className="flex flex-col gap-3 text-sm">
            <p className="font-medium">{`Workflow — ${i.workflow?.name ?? "—"}`}</p>
            <ol className="flex flex-col gap-1">
              {(i.workflow?.steps ?? []).map((s, n) => (
                <li key={s.id} className="flex justify-between gap-2" data-testid="history-step">
                  <span>
                    {n + 1}. {s.label} <span className="text-text-muted">{approverLabel(s)}</span>
                  </span>
                  <span className="text-xs font-medium">{states[n]}</span>
                </li>
              ))}
            </ol>
            <ul className="flex flex-col gap-1 text-xs text-text-secondary">
              {i.actions.map((a) => (
                <li key={a.id}>{`step ${a.stepOrder + 1} · ${formatDateTime(a.createdAt)}${a.note ? ` — ${a.note}` : ""}`}</li>
              ))}
            </ul>
          </div>
        )}
        {!one.isError &&
          tab === "comments" &&
          (comments.length ? (
            <ul className="flex flex-col gap-3 text-sm" data-testid="approval-comments">
              {comments.map((a) => (
                <li key={a.id}>
                  <p className="text-xs text-text-muted">{`Step ${a.stepOrder + 1} · ${decisionWord(a.decision)} · ${formatDateTime(a.createdAt)}`}</p>
                  <p className="whitespace-pre-wrap">{a.note}</p>
                </li>
              ))}
            </ul>
          ) : (
            <p className="text-sm text-text-muted">No comments on this request.</p>
          ))}
      </div>
      {decidable && !one.isError && (
        <footer className="flex flex-col gap-2 border-t border-border p-3">
          <label className="flex flex-col gap-1 text-sm">
            <span>Note (optional — shared as a comment)</span>
            <textarea className="min-h-14 rounded-md border border-border bg-background p-2 text-sm" value={note} onChange={(e) => setNote(e.target.value)} />
          </label>
          <div className="flex justify-end gap-2">
            <Button size="sm" variant="secondary" disabled={busy} onClick={() => void decide("reject")}>
              Reject
            </Button>
            <Button size="sm" variant="secondary" onClick={() => setTab("comments")}>
              Request Info
            </Button>
            <Button size="sm" disabled={busy} onClick={() => void decide("approve")}>
              Approve
            </Button>
          </div>
        </footer>
      )}
    </aside>
  );
}
