// The administrator's side panel of a claim: the three-step progress with "{done}/3", the "··· More"
// menu, and the tabs Details, Approval History, Attachments and Activity.
import { useState } from "react";
import * as Menu from "@radix-ui/react-dropdown-menu";
import { downloadStoredFile } from "@/desktop/save-file";
import { Button } from "@/ui/button";
import { formatDate, formatDateTime } from "@/ui/dates";
import { EmptyState } from "@/ui/misc";
import { SectionTabs, SidePanel, StatusBadge } from "../kit/ui";
import { activity, categoryName, inr, progress, statusLabel, type Claim } from "./rules";
import type { useClaimReview } from "./review";

type Tab = "details" | "history" | "attachments" | "activity";
const STEP_TONE = { done: "bg-green-500", failed: "bg-red-500", pending: "bg-border" } as const;

export function ReceiptButton({ claim, reference }: { claim: Claim; reference: string }) {
  if (!claim.receiptFileId) return null;
  return (
    <Button size="sm" variant="secondary" onClick={() => void downloadStoredFile(claim.receiptFileId!, `${reference}-receipt`, "Couldn't save the receipt.")}>
      Download receipt
    </Button>
  );
}

export function ClaimPanel({
  claim,
  reference,
  review,
  onClose,
}: {
  claim: Claim;
  reference: string;
  review: ReturnType<typeof useClaimReview>;
  onClose(): void;
}) {
  const [tab, setTab] = useState<Tab>("details");
  const p = progress(claim);
  const a = review.actions(claim);
  const more = [
    ...(a.markPaid ? [{ label: "Mark paid", run: () => review.pay(claim) }] : []),
    ...(a.cancel ? [{ label: "Cancel claim", run: () => void review.cancel(claim) }] : []),
  ];
  const row = (k: string, v: string) => (
    <div key={k} className="grid grid-cols-[9rem_1fr] gap-2 py-1">
      <dt className="text-text-muted">{k}</dt>
      <dd>{v}</dd>
    </div>
  );
  return (
    <SidePanel testId="claim-panel" record={claim.id}>
      <div className="flex items-center gap-2">
        <span className="font-mono text-xs">{reference}</span>
        <StatusBadge status={claim.status} label={statusLabel(claim.status)} />
        <span className="flex-1" />
        <Menu.Root modal={false}>
          <Menu.Trigger asChild>
            <Button size="sm" variant="ghost">
              ··· More
            </Button>
          </Menu.Trigger>
          <Menu.Portal>
            <Menu.Content align="end" className="z-50 min-w-40 rounded-lg border border-border bg-surface p-1 text-sm text-text shadow-lg">
              {more.length ? (
                more.map((m) => (
                  <Menu.Item key={m.label} onSelect={m.run} className="cursor-pointer rounded px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated">
                    {m.label}
                  </Menu.Item>
                ))
              ) : (
                <Menu.Item disabled className="rounded px-2 py-1.5 opacity-50">
                  No actions available
                </Menu.Item>
              )}
            </Menu.Content>
          </Menu.Portal>
        </Menu.Root>
        <Button size="sm" variant="ghost" aria-label="Close panel" onClick={onClose}>
          ✕
        </Button>
      </div>
      <div data-testid="claim-progress">
        <div className="flex items-center justify-between text-xs text-text-muted">
          <span>Approval progress</span>
          <span data-testid="claim-progress-text">{p.text}</span>
        </div>
        <ol className="mt-1 grid grid-cols-3 gap-2 text-xs">
          {p.steps.map((s) => (
            <li key={s.label} data-state={s.state}>
              <div className={`mb-1 h-1.5 rounded ${STEP_TONE[s.state]}`} />
              {s.label}
            </li>
          ))}
        </ol>
      </div>
      {(a.step || a.markPaid) && (
        <div className="flex gap-2">
          {a.step && (
            <Button size="sm" onClick={() => review.approve(claim)}>
              Approve
            </Button>
          )}
          {a.step && (
            <Button size="sm" variant="secondary" onClick={() => review.reject(claim)}>
              Reject
            </Button>
          )}
          {a.markPaid && (
            <Button size="sm" onClick={() => review.pay(claim)}>
              Mark paid
            </Button>
          )}
        </div>
      )}
      <SectionTabs
        label="Claim sections"
        value={tab}
        onChange={setTab}
        tabs={[
          ["details", "Details"],
          ["history", "Approval History"],
          ["attachments", "Attachments"],
          ["activity", "Activity"],
        ]}
      />
      {tab === "details" && (
        <dl>
          {row("Category", categoryName(claim))}
          {row("Title", claim.title)}
          {row("Amount", inr(claim.amount))}
          {row("Expense Date", formatDate(claim.expenseDate))}
          {row("Reimbursement", claim.reimbursementMethod === "payroll" ? "Payroll (Next Payroll)" : "Manual payment")}
          {row("Manager", claim.manager ? `${claim.manager.firstName} ${claim.manager.lastName}` : "—")}
          {row("Submitted On", formatDate(claim.createdAt))}
          {row("Last Updated", formatDate(claim.updatedAt))}
          {row("Description", claim.description || "—")}
          {row("Receipt", claim.receiptFileId ? "Attached" : "—")}
        </dl>
      )}
      {tab === "history" &&
        (claim.approvals.length ? (
          <ul className="space-y-2" data-testid="approval-history">
            {[...claim.approvals].reverse().map((x) => (
              <li key={x.id}>
                <div className="font-medium">
                  {x.step === "manager" ? "Manager" : "Finance"} {x.action}
                </div>
                <div className="text-xs text-text-muted">{formatDateTime(x.createdAt)}</div>
                {x.note && <div className="text-xs">{x.note}</div>}
              </li>
            ))}
          </ul>
        ) : (
          <EmptyState title="No approvals recorded yet." />
        ))}
      {tab === "attachments" &&
        (claim.receiptFileId ? <ReceiptButton claim={claim} reference={reference} /> : <p className="text-text-muted">No receipt attached to this claim.</p>)}
      {tab === "activity" && (
        <ul className="space-y-1" data-testid="claim-activity">
          {activity(claim).map((x, i) => (
            <li key={i} className="flex justify-between gap-2">
              <span>{x.text}</span>
              <span className="text-xs text-text-muted">{formatDateTime(x.at)}</span>
            </li>
          ))}
        </ul>
      )}
    </SidePanel>
  );
}
